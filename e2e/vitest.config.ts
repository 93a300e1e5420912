// Browser end-to-end tests against the real server. Every file starts its own
// servers on its worker's port, so files run side by side only on as many
// workers as there are console builds (DV_E2E_WORKERS, see harness/paths.ts).
import { fileURLToPath, URL } from 'node:url'
import { defineConfig } from 'vitest/config'

// Read here as in harness/paths.ts: the config loader takes no extension-less imports.
const workerCount = Math.max(1, Number(process.env.DV_E2E_WORKERS || 1))

export default defineConfig({
  root: fileURLToPath(new URL('..', import.meta.url)),
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    globalSetup: ['e2e/preflight.ts'],
    pool: 'forks',
    maxWorkers: workerCount,
    fileParallelism: workerCount > 1,
    // A guard against hangs only: with two workers on two cores, the longest
    // screenshot tests came near a minute on a loaded machine.
    testTimeout: 120_000,
    hookTimeout: 120_000,
    // expect.poll gives up after 1 s unless told: too short for a sign-in on a busy machine.
    expect: { poll: { timeout: 15_000 } },
  },
})

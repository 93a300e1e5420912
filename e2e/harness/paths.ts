import { fileURLToPath, URL } from 'node:url'

export const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
export const serverBinary = process.env.DV_SERVER_BIN || `${repoRoot}build/server/dunvelo-server`

/**
 * Files run on DV_E2E_WORKERS workers at once (1 unless set). Each worker
 * starts its servers on a port of its own, so it needs a console built for that
 * origin: worker 1 uses DV_E2E_PORT (8787) and DV_CONSOLE_DIR (dist/), worker n
 * the port n - 1 above it and the build console-<port> in DV_E2E_CONSOLES (build/).
 */
export const workerCount = Math.max(1, Number(process.env.DV_E2E_WORKERS || 1))
const firstPort = Number(process.env.DV_E2E_PORT || 8787)
const moreConsoles = process.env.DV_E2E_CONSOLES || `${repoRoot}build`

export interface Worker {
  port: number
  consoleDir: string
}

export function worker(n: number): Worker {
  const port = firstPort + n - 1
  const consoleDir = n === 1 ? process.env.DV_CONSOLE_DIR || `${repoRoot}dist` : `${moreConsoles}/console-${port}`
  return { port, consoleDir }
}

/** Every worker of the run, for the checks before it. */
export const workers: Worker[] = Array.from({ length: workerCount }, (_, i) => worker(i + 1))

// Vitest numbers its workers 1..maxWorkers; outside a worker this is the first.
const current = worker(Number(process.env.VITEST_POOL_ID || 1))
/** This worker's port and console build. */
export const port = current.port
export const consoleDir = current.consoleDir

// Unit tests of the console: `console/**/*.test.ts` under happy-dom.
// The format tests run once more in three process time zones, because their
// output must not depend on the machine's zone.
import { fileURLToPath, URL } from 'node:url'
import { defineConfig, mergeConfig } from 'vitest/config'
import viteConfig from './vite.config.ts'

const root = fileURLToPath(new URL('.', import.meta.url))
const zoned = ['console/core/format.test.ts']
const zones = ['America/Los_Angeles', 'UTC', 'Asia/Tokyo']

export default defineConfig((env) =>
  mergeConfig(viteConfig(env), {
    root,
    test: {
      setupFiles: ['console/i18n/testSetup.ts'],
      projects: [
        {
          extends: true,
          test: {
            name: 'unit',
            environment: 'happy-dom',
            include: ['console/**/*.test.ts'],
            exclude: zoned,
          },
        },
        ...zones.map((zone) => ({
          extends: true as const,
          test: {
            name: `tz ${zone}`,
            environment: 'happy-dom',
            include: zoned,
            pool: 'forks' as const,
            env: { TZ: zone, DV_EXPECTED_TZ: zone },
          },
        })),
      ],
    },
  }),
)

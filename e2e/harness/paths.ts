import { fileURLToPath, URL } from 'node:url'

export const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
/** The console build; another build (DV_CONSOLE_DIR) must be made for DV_E2E_PORT. */
export const consoleDir = process.env.DV_CONSOLE_DIR || `${repoRoot}dist`
export const serverBinary = process.env.DV_SERVER_BIN || `${repoRoot}build/server/dunvelo-server`

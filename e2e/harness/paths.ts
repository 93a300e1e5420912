import { fileURLToPath, URL } from 'node:url'

export const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
export const consoleDir = `${repoRoot}dist`
export const serverBinary = process.env.DV_SERVER_BIN || `${repoRoot}build/server/dunvelo-server`

// The suite builds nothing: scripts/test.sh builds the consoles and the server first.
import { existsSync, readdirSync, readFileSync } from 'node:fs'
import { serverBinary, workers, type Worker } from './harness/paths'
import { HOST } from './harness/server'

function callsOrigin(consoleDir: string, origin: string): boolean {
  const assets = `${consoleDir}/assets`
  return readdirSync(assets).some(
    (name) => name.endsWith('.js') && readFileSync(`${assets}/${name}`, 'utf8').includes(origin),
  )
}

function checkConsole({ port, consoleDir }: Worker): void {
  const origin = `http://${HOST}:${port}`
  const build = `DV_SERVER_ORIGIN=${origin} npx vite build --outDir ${consoleDir} --emptyOutDir`
  if (!existsSync(`${consoleDir}/index.html`)) {
    throw new Error(`end-to-end tests need the console build ${consoleDir} for ${origin} (run: ${build})`)
  }
  if (!callsOrigin(consoleDir, origin)) {
    throw new Error(`the console build in ${consoleDir} does not call ${origin}; build it with: ${build}`)
  }
}

export default function preflight(): void {
  if (!existsSync(serverBinary)) {
    throw new Error(`end-to-end tests need the server ${serverBinary} (run: scripts/build.sh, or set DV_SERVER_BIN)`)
  }
  workers.forEach(checkConsole)
}

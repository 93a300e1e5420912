// The suite builds nothing: scripts/test.sh builds dist/ and the server first.
import { existsSync, readdirSync, readFileSync } from 'node:fs'
import { consoleDir, serverBinary } from './harness/paths'
import { ORIGIN } from './harness/server'

function consoleCallsOrigin(): boolean {
  const assets = `${consoleDir}/assets`
  return readdirSync(assets).some(
    (name) => name.endsWith('.js') && readFileSync(`${assets}/${name}`, 'utf8').includes(ORIGIN),
  )
}

export default function preflight(): void {
  if (!existsSync(`${consoleDir}/index.html`)) {
    throw new Error(`end-to-end tests need the console build ${consoleDir} (run: npm run build)`)
  }
  if (!existsSync(serverBinary)) {
    throw new Error(`end-to-end tests need the server ${serverBinary} (run: scripts/build.sh, or set DV_SERVER_BIN)`)
  }
  if (!consoleCallsOrigin()) {
    throw new Error(`the console build in ${consoleDir} does not call ${ORIGIN}; build it with DV_SERVER_ORIGIN=${ORIGIN}`)
  }
}

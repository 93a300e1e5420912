// The suite builds nothing: scripts/test.sh builds dist/ and the server first.
import { existsSync } from 'node:fs'
import { consoleDir, serverBinary } from './harness/paths'

export default function preflight(): void {
  const missing = [
    existsSync(`${consoleDir}/index.html`) ? null : `console build ${consoleDir}/index.html (run: npm run build)`,
    existsSync(serverBinary) ? null : `server binary ${serverBinary} (run: scripts/build.sh, or set DV_SERVER_BIN)`,
  ].filter(Boolean)
  if (missing.length) throw new Error(`end-to-end tests need:\n  ${missing.join('\n  ')}`)
}

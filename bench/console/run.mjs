#!/usr/bin/env node
// Weight of the built console (dist/): every script and style chunk raw,
// gzip -9 and brotli (quality 11), the fonts, and what the first screen loads
// (index.html, its script and styles, the sign-in screen with the chunks it
// imports, and the Arabic catalogue when it is a chunk of its own). Builds
// nothing: run the build first.
//   node bench/console/run.mjs [dist]
import { readFileSync, readdirSync } from 'node:fs'
import { join } from 'node:path'
import { brotliCompressSync, gzipSync, constants } from 'node:zlib'

const dist = process.argv[2] ?? new URL('../../dist', import.meta.url).pathname
const assets = join(dist, 'assets')
const read = (file) => readFileSync(join(dist, file))
const files = readdirSync(assets).map((name) => `assets/${name}`)

function sizes(file) {
  const raw = read(file)
  return {
    raw: raw.length,
    gzip: gzipSync(raw, { level: 9 }).length,
    brotli: brotliCompressSync(raw, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
  }
}
const kb = (bytes) => (bytes / 1000).toFixed(1).padStart(7)
const row = (name, s) => `${name.padEnd(48)}${kb(s.raw)}${kb(s.gzip)}${kb(s.brotli)}`
const header = `${'file'.padEnd(48)}${'raw'.padStart(7)}${'gzip'.padStart(7)}${'brotli'.padStart(7)}   (kB)`
const sum = (list) => list.reduce((t, s) => ({ raw: t.raw + s.raw, gzip: t.gzip + s.gzip, brotli: t.brotli + s.brotli }), { raw: 0, gzip: 0, brotli: 0 })

/** The chunk files a lazy import of the chunk `name` fetches: the chunk and its dependencies. */
function lazyLoad(name, { optional = false } = {}) {
  const pattern = new RegExp(`import\\(\`\\./(${name}-[\\w-]+\\.js)\`\\)(?:,__vite__mapDeps\\(\\[([\\d,]*)\\]\\))?`)
  for (const file of files.filter((f) => f.endsWith('.js'))) {
    const code = read(file).toString()
    const found = pattern.exec(code)
    if (!found) continue
    const table = /m\.f=\[([^\]]*)\]/.exec(code)?.[1]
    const deps = table ? [...table.matchAll(/"\.\/([^"]+)"/g)].map((m) => `assets/${m[1]}`) : []
    const picked = found[2] ? found[2].split(',').map((i) => deps[Number(i)]) : [`assets/${found[1]}`]
    return [...new Set([`assets/${found[1]}`, ...picked])]
  }
  if (optional) return []
  throw new Error(`bench/console: no lazy import of a chunk named ${name} in ${assets}`)
}

const html = read('index.html').toString()
const fromPage = [...html.matchAll(/(?:src|href)="\.\/(assets\/[^"]+\.(?:js|css))"/g)].map((m) => m[1])
const entry = [...new Set(['index.html', ...fromPage, ...lazyLoad('Login'), ...lazyLoad('ar', { optional: true })])]

const chunks = files.filter((f) => /\.(js|css)$/.test(f)).map((f) => [f, sizes(f)])
chunks.sort((a, b) => b[1].brotli - a[1].brotli)
console.log('== every chunk, largest first')
console.log(header)
for (const [file, s] of chunks) console.log(row(file.slice('assets/'.length), s))

const fonts = files.filter((f) => f.endsWith('.woff2') || f.endsWith('.woff'))
console.log(`\n== fonts: ${fonts.length} files, ${kb(sum(fonts.map(sizes)).raw).trim()} kB (served as they are)`)

console.log('\n== first screen (sign-in, Arabic)')
console.log(header)
const entrySizes = entry.map((f) => [f, sizes(f)])
for (const [file, s] of entrySizes) console.log(row(file, s))
console.log(row('total', sum(entrySizes.map(([, s]) => s))))

const screens = chunks.filter(([f]) => !entry.includes(f))
console.log(`\nlargest chunk outside the first screen: ${screens[0][0]} ${kb(screens[0][1].brotli).trim()} kB brotli`)

// Shared steps of the order screens' end-to-end tests: map tiles served from a
// fixture with nothing let out to the internet, API calls for setting up and
// checking data, and pictures made and measured in memory.
import { readFileSync } from 'node:fs'
import { deflateSync } from 'node:zlib'
import type { BrowserContext } from 'playwright-core'
import { API, ORIGIN } from './harness'
import { repoRoot } from './harness/paths'

const tile = readFileSync(`${repoRoot}e2e/fixtures/tile.png`)

/**
 * Answers every map tile with the fixture and refuses any other request that
 * would leave the machine; the returned list names those refused.
 */
export async function offlineMap(context: BrowserContext): Promise<string[]> {
  const escaped: string[] = []
  await context.route(
    (url) => url.origin !== ORIGIN && /^https?:$/.test(url.protocol),
    (route) => {
      escaped.push(route.request().url())
      return route.abort('blockedbyclient')
    },
  )
  // Routes added later are asked first.
  await context.route('https://tile.openstreetmap.org/**', (route) =>
    route.fulfill({ status: 200, contentType: 'image/png', body: tile }),
  )
  return escaped
}

/** A page of a list as the API answers it. */
export interface Paged<T> {
  data: T[]
  meta: { total: number; per_page: number }
}

/** One API call with a bearer token; the answer's `data`, or the whole answer when paged. */
export async function api<T = unknown>(token: string, method: string, path: string, body?: unknown): Promise<T> {
  const answer = await fetch(API + path, {
    method,
    headers: {
      Authorization: `Bearer ${token}`,
      'Accept-Language': 'en',
      ...(body === undefined ? {} : { 'Content-Type': 'application/json' }),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  if (answer.status === 204) return undefined as T
  const envelope = (await answer.json()) as { data?: unknown; meta?: unknown; error?: unknown }
  if (!answer.ok) throw new Error(`${method} ${path}: ${answer.status} ${JSON.stringify(envelope.error)}`)
  return ('meta' in envelope ? envelope : envelope.data) as T
}

/** The stored bytes of an uploaded file, through its short-lived address. */
export async function storedFile(token: string, id: string): Promise<Buffer> {
  const { url } = await api<{ url: string }>(token, 'GET', `/files/${encodeURIComponent(id)}`)
  const answer = await fetch(ORIGIN + url, { headers: { Authorization: `Bearer ${token}` } })
  if (!answer.ok) throw new Error(`file ${id}: ${answer.status}`)
  return Buffer.from(await answer.arrayBuffer())
}

function crc32(bytes: Buffer): number {
  let crc = ~0
  for (const byte of bytes) {
    crc ^= byte
    for (let bit = 0; bit < 8; bit++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1))
  }
  return ~crc >>> 0
}

function pngChunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(8)
  head.writeUInt32BE(data.length)
  head.write(type, 4, 'latin1')
  const tail = Buffer.alloc(4)
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])))
  return Buffer.concat([head, data, tail])
}

/** A PNG photo of the size given, with stripes so that it is not one flat colour. */
export function pngPhoto(width: number, height: number): Buffer {
  const row = Buffer.alloc(1 + width * 3)
  for (let x = 0; x < width; x++) row.set([(x * 7) % 256, 120, (x * 3) % 256], 1 + x * 3)
  const header = Buffer.alloc(13)
  header.writeUInt32BE(width, 0)
  header.writeUInt32BE(height, 4)
  header.set([8, 2, 0, 0, 0], 8)
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflateSync(Buffer.concat(Array.from({ length: height }, () => row)))),
    pngChunk('IEND', Buffer.alloc(0)),
  ])
}

/** Kind and size of a JPEG or PNG picture, read from its header. */
export function pictureSize(bytes: Buffer): { type: string; width: number; height: number } {
  if (bytes.subarray(1, 4).toString('latin1') === 'PNG') {
    return { type: 'png', width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) }
  }
  if (bytes[0] !== 0xff || bytes[1] !== 0xd8) throw new Error('neither JPEG nor PNG')
  let at = 2
  while (at < bytes.length) {
    const marker = bytes[at + 1]!
    const length = bytes.readUInt16BE(at + 2)
    // Start-of-frame markers carry the size; C4, C8 and CC are other segments.
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
      return { type: 'jpeg', height: bytes.readUInt16BE(at + 5), width: bytes.readUInt16BE(at + 7) }
    }
    at += 2 + length
  }
  throw new Error('JPEG without a frame header')
}

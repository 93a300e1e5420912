// The last answer of every GET, kept in the persistent store so that screens can
// still show their data when the server cannot be reached. Not a speed cache:
// the transport reads it only when a GET gets no answer at all.
import { shallowRef } from 'vue'
import { i18n } from '@/i18n'
import type { CacheHooks } from './hooks'
import { currentUser } from './session'
import { readStored, removeStored, storedKeys, writeStored } from './store'

const prefix = 'dv_cache:'
const userPath = '@user'
// File addresses are short-lived; the user's own record is never shown stale.
const neverStored = ['/files', '/me']
const storedSignedOut = ['/public', '/reference', '/app-version']

interface Entry {
  at: number
  value: unknown
}

/** When the answer on screen was fetched, while it stands in for the server; else null. */
export const staleSince = shallowRef<number | null>(null)

function keyOf(path: string, language: string = i18n.global.locale.value): string {
  return path === userPath ? prefix + userPath : prefix + language + path
}

function entryOf(path: string): Entry | undefined {
  const text = readStored(keyOf(path))
  if (text === null) return undefined
  try {
    const entry = JSON.parse(text) as Entry
    return entry.value === null || entry.value === undefined ? undefined : entry
  } catch {
    return undefined
  }
}

/** Whether the path is `section` or lies under it (`/me/x`, `/me?x`, but not `/messages`). */
function isUnder(path: string, section: string): boolean {
  return path.startsWith(section) && (path.length === section.length || '/?'.includes(path.charAt(section.length)))
}

function isStored(path: string): boolean {
  if (neverStored.some((section) => isUnder(path, section))) return false
  return (
    currentUser.value !== null ||
    path === userPath ||
    storedSignedOut.some((section) => isUnder(path, section))
  )
}

export const responseCache: CacheHooks = {
  read(path) {
    return entryOf(path)?.value
  },

  write(path, value, language) {
    staleSince.value = null
    if (!isStored(path)) return
    const entry: Entry = { at: Date.now(), value }
    // A full store drops the whole cache rather than keep a random part of it.
    if (!writeStored(keyOf(path, language), JSON.stringify(entry))) responseCache.clear()
  },

  clear() {
    for (const key of storedKeys(prefix)) removeStored(key)
  },

  missed(path) {
    const entry = entryOf(path)
    if (entry) staleSince.value = entry.at
  },
}

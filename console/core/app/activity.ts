// The last activity and the idle limit, kept in the shared store so that every
// window counts and the next program start can compare against them.
import { readStored, writeStored } from '../store'

export const DEFAULT_IDLE_MS = 900_000
const LIMIT_KEY = 'dv_idle_ms'
const ACTIVITY_KEY = 'dv_last_activity'

function storedNumber(key: string): number | null {
  const text = readStored(key)?.trim()
  if (!text) return null
  const value = Number(text)
  return Number.isFinite(value) ? value : null
}

/** The time of the last activity; never recorded counts as the epoch. */
export function lastActivity(): number {
  return storedNumber(ACTIVITY_KEY) ?? 0
}

export function recordActivity(at: number = Date.now()): void {
  writeStored(ACTIVITY_KEY, String(at))
}

export function storeIdleLimit(ms: number): void {
  writeStored(LIMIT_KEY, String(ms))
}

/** Whether the session was left idle longer than the stored limit (at start, while closed). */
export function idleTooLong(now: number = Date.now()): boolean {
  const limit = storedNumber(LIMIT_KEY) ?? DEFAULT_IDLE_MS
  return now - lastActivity() > limit
}

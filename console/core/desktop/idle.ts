// Whether the session was left idle longer than the limit while the program
// was closed; the console layout keeps both values up to date while it runs.
import { readStored } from '../store'

export const idleLimitKey = 'dv_idle_ms'
export const lastActivityKey = 'dv_last_activity'
const defaultIdleLimit = 900_000

function storedNumber(key: string): number | null {
  const text = readStored(key)?.trim()
  if (!text) return null
  const value = Number(text)
  return Number.isFinite(value) ? value : null
}

export function idleTooLong(now: number = Date.now()): boolean {
  const limit = storedNumber(idleLimitKey) ?? defaultIdleLimit
  const last = storedNumber(lastActivityKey) ?? 0
  return now - last > limit
}

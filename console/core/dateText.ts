// Calendar dates as a date field shows and reads them: dd/mm/yyyy in both
// languages, Latin digits, day first like every date the console writes.
// The model is the YYYY-MM-DD text the server takes. All arithmetic is on UTC
// days, so the computer's time zone never moves a date.
import { westernDigits } from '@/model/normalise'

const typed = /^(\d{1,2})[/.\-\s]+(\d{1,2})[/.\-\s]+(\d{4})$/
// The direction marks a copied date of an Arabic screen carries.
const marks = /[\u200e\u200f\u061c]/g
const day = 86_400_000

/** A YYYY-MM-DD text, or null when the text is no real calendar date. */
export function readDate(text: string): string | null {
  const match = typed.exec(westernDigits(text).replace(marks, '').trim())
  if (!match) return null
  const [, d, m, y] = match.map(Number) as [number, number, number, number]
  const iso = `${String(y).padStart(4, '0')}-${pad(m)}-${pad(d)}`
  return isCalendarDate(iso) ? iso : null
}

/** dd/mm/yyyy of a YYYY-MM-DD text. */
export function dateText(iso: string): string {
  const [y, m, d] = iso.split('-')
  return `${d}/${m}/${y}`
}

export function isCalendarDate(iso: string): boolean {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(iso)) return false
  const date = new Date(`${iso}T00:00:00Z`)
  return !Number.isNaN(date.getTime()) && date.toISOString().startsWith(iso)
}

export type DateFault = 'required' | 'invalid_format' | 'too_small' | 'too_big'

/** What is wrong with a typed date, in the code the server gives the same fault; null when nothing is. */
export function dateFault(text: string, limits: { min?: string; max?: string; required?: boolean }): DateFault | null {
  if (text.trim() === '') return limits.required ? 'required' : null
  const iso = readDate(text)
  if (!iso) return 'invalid_format'
  if (limits.min && iso < limits.min) return 'too_small'
  if (limits.max && iso > limits.max) return 'too_big'
  return null
}

export function addDays(iso: string, days: number): string {
  return new Date(Date.parse(`${iso}T00:00:00Z`) + days * day).toISOString().slice(0, 10)
}

/** The first day of the month `months` away from the month of `iso`. */
export function addMonths(iso: string, months: number): string {
  const date = new Date(`${iso.slice(0, 7)}-01T00:00:00Z`)
  date.setUTCMonth(date.getUTCMonth() + months)
  return date.toISOString().slice(0, 10)
}

/** 0 for Sunday to 6 for Saturday. */
export function weekday(iso: string): number {
  return new Date(`${iso}T00:00:00Z`).getUTCDay()
}

/**
 * The weeks of the month of `iso` as rows of seven YYYY-MM-DD days, each row
 * starting on `firstDay` (0 Sunday … 6 Saturday); days of the neighbouring
 * months fill the first and last rows.
 */
export function monthWeeks(iso: string, firstDay: number): string[][] {
  const first = `${iso.slice(0, 7)}-01`
  let start = addDays(first, -((weekday(first) - firstDay + 7) % 7))
  const next = addMonths(first, 1)
  const weeks: string[][] = []
  while (start < next) {
    weeks.push(Array.from({ length: 7 }, (_, i) => addDays(start, i)))
    start = addDays(start, 7)
  }
  return weeks
}

function pad(n: number): string {
  return String(n).padStart(2, '0')
}

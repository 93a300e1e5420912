// The shared display formats. Points in time are shown in Khartoum whatever the
// computer's zone; calendar dates exactly as written.
import { i18n } from '@/i18n'

const zone = 'Africa/Khartoum'
const khartoumOffset = 7_200_000
const day = 86_400_000
const separator = ' — '

const dateOptions: Intl.DateTimeFormatOptions = { year: 'numeric', month: 'numeric', day: 'numeric' }
const timeOptions: Intl.DateTimeFormatOptions = { ...dateOptions, hour: 'numeric', minute: 'numeric', second: 'numeric' }

// Latin digits, "," between thousands and "." before decimals in both languages.
const amount = new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 })

export type PointInTime = string | number | Date

/** The locale tag of dates and times in the display language. */
export function localeTag(): string {
  return i18n.global.locale.value === 'ar' ? 'ar-SD-u-nu-latn' : 'en-GB'
}

const calendarDate = /^\d{4}-\d{2}-\d{2}$/

// A bare calendar date is the start of that day in Khartoum, not in UTC.
function millis(point: PointInTime): number {
  if (point instanceof Date) return point.getTime()
  if (typeof point === 'number') return point
  return calendarDate.test(point) ? Date.parse(`${point}T00:00:00Z`) - khartoumOffset : Date.parse(point)
}

/** Today's calendar date in Khartoum (two hours ahead of UTC all year), YYYY-MM-DD. */
export function khartoumToday(now = Date.now()): string {
  return new Date(now + khartoumOffset).toISOString().slice(0, 10)
}

export function formatMoney(value: number | string, currency = 'SDG'): string {
  const label = currency === 'USD' ? 'USD' : i18n.global.t('orders.sdg')
  return `${amount.format(Number(value))} ${label}`
}

/** A calendar date (YYYY-MM-DD, or text that begins with one), always the day written. */
export function formatDate(text: string): string {
  const calendarDay = Date.parse(`${text.slice(0, 10)}T00:00:00Z`)
  return new Intl.DateTimeFormat(localeTag(), { ...dateOptions, timeZone: 'UTC' }).format(calendarDay)
}

export function formatTimestamp(point: PointInTime): string {
  return new Intl.DateTimeFormat(localeTag(), { ...timeOptions, timeZone: zone }).format(millis(point))
}

function isKhartoumMidnight(ms: number): boolean {
  return (ms + khartoumOffset) % day === 0
}

function formatDays(from: number, to: number): string {
  const dates = new Intl.DateTimeFormat(localeTag(), { ...dateOptions, timeZone: zone })
  return dates.format(from) + separator + dates.format(to)
}

/** Two dates when both ends are midnights in Khartoum, else two points in time. */
export function formatRange(start: PointInTime, end: PointInTime): string {
  const from = millis(start)
  const to = millis(end)
  if (isKhartoumMidnight(from) && isKhartoumMidnight(to)) return formatDays(from, to)
  return formatTimestamp(from) + separator + formatTimestamp(to)
}

/**
 * A period whose end is exclusive, as bookings and payment periods are stored:
 * whole days end on the last day of use; an end at a time of day is that time.
 */
export function formatPeriod(start: PointInTime, end: PointInTime): string {
  const from = millis(start)
  const to = millis(end)
  if (isKhartoumMidnight(from) && isKhartoumMidnight(to)) return formatDays(from, to - day)
  return formatRange(from, to)
}

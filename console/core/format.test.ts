// Runs once per process time zone (see vitest.config.ts): the expected texts are
// the same in every zone.
import { beforeEach, describe, expect, it } from 'vitest'
import { i18n } from '@/i18n'
import { formatDate, formatMoney, formatPeriod, formatRange, formatTimestamp } from './format'

beforeEach(() => {
  i18n.global.locale.value = 'en'
})

describe('process time zone', () => {
  it('is the one this run was started with', () => {
    const expected = process.env.DV_EXPECTED_TZ
    expect(expected).toBeTruthy()
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(expected)
  })
})

describe('formatMoney', () => {
  it.each([
    [1234.5, undefined, '1,234.5 SDG'],
    ['2000', 'USD', '2,000 USD'],
    [0.125, 'SDG', '0.13 SDG'],
    ['1234567.10', 'SDG', '1,234,567.1 SDG'],
    [-50, 'USD', '-50 USD'],
    [10, 'EUR', '10 SDG'],
  ])('%j %s → %s', (amount, currency, text) => {
    expect(formatMoney(amount, currency)).toBe(text)
  })

  it('keeps Latin digits and separators in Arabic, with the Arabic label', () => {
    i18n.global.locale.value = 'ar'
    expect(formatMoney(1234567.5)).toBe('1,234,567.5 ج.س')
    expect(formatMoney(3, 'USD')).toBe('3 USD')
  })
})

describe('in English', () => {
  it.each([
    ['a calendar date', () => formatDate('2025-03-07'), '07/03/2025'],
    ['the day as written, never the next', () => formatDate('2025-03-07T23:30:00Z'), '07/03/2025'],
    ['a point in time, in Khartoum', () => formatTimestamp('2025-03-07T23:30:00Z'), '08/03/2025, 01:30:00'],
    ['a point given as milliseconds', () => formatTimestamp(Date.UTC(2025, 2, 7, 12, 5, 9)), '07/03/2025, 14:05:09'],
    [
      'a range of Khartoum midnights, as dates',
      () => formatRange('2025-03-01T00:00:00+02:00', '2025-03-04T00:00:00+02:00'),
      '01/03/2025 — 04/03/2025',
    ],
    [
      'a range with a time of day at one end',
      () => formatRange('2025-03-01T00:00:00+02:00', '2025-03-04T09:30:00+02:00'),
      '01/03/2025, 00:00:00 — 04/03/2025, 09:30:00',
    ],
    [
      'a range of UTC midnights, which are not Khartoum midnights',
      () => formatRange('2025-03-01T00:00:00Z', '2025-03-04T00:00:00Z'),
      '01/03/2025, 02:00:00 — 04/03/2025, 02:00:00',
    ],
    [
      'a period, its last day included',
      () => formatPeriod('2025-03-01T00:00:00+02:00', '2025-03-04T00:00:00+02:00'),
      '01/03/2025 — 03/03/2025',
    ],
    [
      'a period of calendar dates, as the payment periods come',
      () => formatPeriod('2027-01-31', '2027-03-01'),
      '31/01/2027 — 28/02/2027',
    ],
    [
      'a period ending at a time of day, which is its last moment',
      () => formatPeriod('2025-03-01T08:00:00+02:00', '2025-03-04T08:00:00+02:00'),
      '01/03/2025, 08:00:00 — 04/03/2025, 08:00:00',
    ],
    [
      'a period of hours',
      () => formatPeriod('2025-03-01T10:00:00+02:00', '2025-03-01T14:00:00+02:00'),
      '01/03/2025, 10:00:00 — 01/03/2025, 14:00:00',
    ],
  ])('%s', (_case, format, text) => {
    expect(format()).toBe(text)
  })
})

describe('in Arabic', () => {
  const arabicDigits = /[\u0660-\u0669\u06F0-\u06F9]/
  const numbers = (text: string) => text.match(/\d+/g)

  it.each([
    ['a calendar date', () => formatDate('2025-03-07T23:30:00Z'), ['7', '3', '2025']],
    ['a point in time', () => formatTimestamp('2025-03-07T23:30:00Z'), ['8', '3', '2025', '1', '30', '00']],
    [
      'a range of dates',
      () => formatPeriod('2025-03-01T00:00:00+02:00', '2025-03-04T00:00:00+02:00'),
      ['1', '3', '2025', '3', '3', '2025'],
    ],
  ])('%s uses Latin digits in day, month, year order', (_case, format, expected) => {
    i18n.global.locale.value = 'ar'
    const text = format()
    expect(text).not.toMatch(arabicDigits)
    expect(numbers(text)).toEqual(expected)
  })
})

import { describe, expect, it } from 'vitest'
import { addMonths, dateFault, dateText, monthWeeks, readDate } from './dateText'

describe('readDate', () => {
  it.each([
    ['05/01/2027', '2027-01-05'],
    ['5/1/2027', '2027-01-05'],
    [' 31.12.2027 ', '2027-12-31'],
    ['29-02-2028', '2028-02-29'],
    ['٠٥/٠١/٢٠٢٧', '2027-01-05'],
    ['۰۵/۰۱/۲۰۲۷', '2027-01-05'],
    ['5\u200f/1\u200f/2027', '2027-01-05'], // as an Arabic screen writes a date
    ['29/02/2027', null],
    ['31/04/2027', null],
    ['01/13/2027', null],
    ['00/01/2027', null],
    ['2027-01-05', null],
    ['05/01/27', null],
    ['05012027', null],
    ['', null],
  ])('%j → %j', (text, iso) => {
    expect(readDate(text)).toBe(iso)
  })
})

it('writes the day first with two-digit day and month', () => {
  expect(dateText('2027-03-07')).toBe('07/03/2027')
})

describe('dateFault', () => {
  const limits = { min: '2027-01-05', max: '2027-02-01' }
  it.each([
    ['', {}, null],
    ['  ', { required: true }, 'required'],
    ['31/02/2027', {}, 'invalid_format'],
    ['04/01/2027', limits, 'too_small'],
    ['05/01/2027', limits, null],
    ['01/02/2027', limits, null],
    ['٠٢/٠٢/٢٠٢٧', limits, 'too_big'],
  ] as const)('%j %j → %j', (text, given, fault) => {
    expect(dateFault(text, given)).toBe(fault)
  })
})

describe('monthWeeks', () => {
  it('fills whole weeks from the first day of the week', () => {
    // February 2027 begins on a Monday.
    const monday = monthWeeks('2027-02-14', 1)
    expect(monday).toHaveLength(4)
    expect(monday[0]?.[0]).toBe('2027-02-01')
    expect(monday[3]?.[6]).toBe('2027-02-28')
    const saturday = monthWeeks('2027-02-14', 6)
    expect(saturday).toHaveLength(5)
    expect(saturday[0]?.[0]).toBe('2027-01-30')
    expect(saturday[4]?.[6]).toBe('2027-03-05')
  })

  it('steps months from their first day, over the year end', () => {
    expect(addMonths('2027-01-31', 1)).toBe('2027-02-01')
    expect(addMonths('2027-01-15', -1)).toBe('2026-12-01')
  })
})

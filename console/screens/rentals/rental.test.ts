import { describe, expect, it } from 'vitest'
import { bookingBody, emptyBooking, openingUnit, previewAmount, rowAmount, type PriceEntry } from './rental'

const prices: PriceEntry[] = [
  { unit: 'hour', price: 15, driver_price: null },
  { unit: 'day', price: '100', driver_price: '20' },
  { unit: 'month', price: '0.10', driver_price: '0.20' },
]

describe('booking form rules', () => {
  it.each([
    ['a day price wins wherever it stands', prices, 'day'],
    ['no day price: the first price', [prices[2]!, prices[0]!], 'month'],
    ['only hours', [prices[0]!], 'hour'],
  ] as const)('opening unit: %s', (_, list, unit) => {
    expect(openingUnit([...list])).toBe(unit)
  })

  it.each([
    ['with driver, 3 days', { unit: 'day', with_driver: true, duration: 3 }, 360],
    ['without driver, 3 days', { unit: 'day', with_driver: false, duration: 3 }, 300],
    ['emptied duration', { unit: 'day', with_driver: true, duration: '' }, 0],
    ['ticked but the unit has no driver price', { unit: 'hour', with_driver: true, duration: 2 }, 30],
    ['cents add up exactly', { unit: 'month', with_driver: true, duration: 3 }, 0.9],
  ] as const)('preview: %s', (_, change, expected) => {
    expect(previewAmount(prices, { ...emptyBooking('2026-12-14'), ...change })).toBe(expected)
  })

  it('preview is 0 for a unit the vehicle has no price for', () => {
    expect(previewAmount([prices[1]!], { ...emptyBooking('2026-12-14'), unit: 'month', duration: 2 })).toBe(0)
  })

  it.each([
    ['hour: date, T and the time', { unit: 'hour', time: '14:30' }, false, { start_at: '2026-12-20T14:30' }],
    ['day: the date alone, notes kept', { unit: 'day', time: '14:30', notes: 'Airport' }, false, { start_at: '2026-12-20', notes: 'Airport' }],
    ['staff: the client', { organization_id: 'ORG' }, true, { start_at: '2026-12-20', organization_id: 'ORG' }],
  ] as const)('body: %s', (_, change, forClient, expected) => {
    const fields = { ...emptyBooking('2026-12-20'), duration: 4, ...change }
    const body = bookingBody('V1', fields, forClient)
    expect(body).toEqual({
      vehicle_id: 'V1',
      unit: fields.unit,
      duration: 4,
      with_driver: false,
      ...expected,
    })
  })

  it('the organization never sends a client, and empty notes are left out', () => {
    const body = bookingBody('V1', { ...emptyBooking('2026-12-20'), organization_id: 'X' }, false)
    expect(body).not.toHaveProperty('organization_id')
    expect(body).not.toHaveProperty('notes')
  })
})

describe('list amount', () => {
  it.each([
    ['owner sees the net', { mine: 'owner', total: '100', net: '90' }, '90'],
    ['client sees the total', { mine: null, total: '100', net: '90' }, '100'],
    ['owner of a row without a net: the total', { mine: 'owner', total: '100', net: null }, '100'],
  ] as const)('%s', (_, row, expected) => {
    expect(rowAmount(row)).toBe(expected)
  })
})

import { describe, expect, it } from 'vitest'
import { freshScreenEachTest, t } from '@/core/testing'
import { fleetBody, fleetListAddress, listedPrices, offerBody, openOffer, periodTitle, type FreeVehicle } from './fleet'
import { freeVehicle } from './testing'

freshScreenEachTest()

const free = ['A', 'B', 'C'].map((id) => freeVehicle(id) as FreeVehicle)

describe('offer editor state', () => {
  it('opens in SDG when the request has no currency yet, nothing picked, by the day', () => {
    const draft = openOffer({ currency: null, matches: [] }, free)
    expect(draft.currency).toBe('SDG')
    expect(draft.lines.map((line) => [line.vehicle.id, line.picked, line.unit, line.price])).toEqual([
      ['A', false, 'day', ''],
      ['B', false, 'day', ''],
      ['C', false, 'day', ''],
    ])
  })

  it('the vehicles of the current offer open picked with their unit and a plain price', () => {
    const matches = [
      { vehicle_id: 'C', type: 'hilux_4x4' as const, unit: 'month' as const, price: '1200000.00' },
      { vehicle_id: 'A', type: 'hilux_4x4' as const, unit: 'day' as const, price: 40000.5 },
      // No longer free: it has no line to open in.
      { vehicle_id: 'GONE', type: 'salon' as const, unit: 'day' as const, price: 1 },
    ]
    const draft = openOffer({ currency: 'USD', matches }, free)
    expect(draft.currency).toBe('USD')
    expect(draft.lines.map((line) => [line.vehicle.id, line.picked, line.unit, line.price])).toEqual([
      ['A', true, 'day', 40000.5],
      ['B', false, 'day', ''],
      ['C', true, 'month', 1200000],
    ])
  })

  it('sends the picked vehicles in the listed order with prices as numbers', () => {
    const draft = openOffer({ currency: 'USD', matches: [] }, free)
    draft.lines[2]!.picked = true
    draft.lines[2]!.price = 950.25
    draft.lines[2]!.unit = 'month'
    draft.lines[0]!.picked = true
    draft.lines[0]!.price = 120
    draft.lines[1]!.price = 77 // typed, then left unpicked
    expect(offerBody(draft)).toEqual({
      currency: 'USD',
      matches: [
        { vehicle_id: 'A', unit: 'day', price: 120 },
        { vehicle_id: 'C', unit: 'month', price: 950.25 },
      ],
    })
  })
})

describe('listed prices', () => {
  const prices = [
    { unit: 'day', price: 40000, driver_price: 10000 },
    { unit: 'month', price: '900000.00', driver_price: '0.00' },
  ]
  it.each([
    [true, '40,000 SDG / Day (+10,000 SDG) · 900,000 SDG / Month'],
    [false, '40,000 SDG / Day · 900,000 SDG / Month'],
  ])('with driver %s: the driver price only where asked for and not zero', (withDriver, expected) => {
    expect(listedPrices(t, prices, withDriver)).toBe(expected)
  })

  it('a price without a driver price reads alone', () => {
    expect(listedPrices(t, [{ unit: 'day', price: 5 }], true)).toBe('5 SDG / Day')
  })
})

describe('list address', () => {
  it.each([
    [1, '', false, '/fleet-requests?page=1'],
    [2, 'found', false, '/fleet-requests?page=2&status=found'],
    [1, '', true, '/fleet-requests?page=1&overdue=1'],
    [3, 'approved', true, '/fleet-requests?page=3&status=approved&overdue=1'],
  ])('page %i, status %j, overdue %s', (page, status, overdue, expected) => {
    expect(fleetListAddress(page, status, overdue)).toBe(expected)
  })
})

describe('payment period title', () => {
  it.each([
    ['2027-01-31', '2027-03-01', '31/01/2027 — 28/02/2027'],
    ['2028-01-29', '2028-02-29', '29/01/2028 — 28/02/2028'],
    ['2027-03-10', '2027-03-25', '10/03/2027 — 24/03/2027'],
  ])('%s to %s (end exclusive) reads %s', (start, end, expected) => {
    expect(periodTitle({ period_start: start, period_end: end })).toBe(expected)
  })
})

describe('request body', () => {
  const fields = {
    vehicle_type: 'minibus' as const,
    vehicle_count: 3 as const,
    start_date: '2027-01-05',
    end_date: '2027-02-04',
    location: 'Kassala',
    with_driver: false,
    requirements: '',
    organization_id: 'ORG1',
  }
  it.each([
    ['staff, with attachment', true, 'FILE1', { organization_id: 'ORG1', attachment_file_id: 'FILE1' }],
    ['organization, no attachment', false, null, {}],
  ])('%s', (_, forClient, attachment, extra) => {
    expect(fleetBody(fields, forClient, attachment)).toEqual({
      vehicle_type: 'minibus',
      vehicle_count: 3,
      start_date: '2027-01-05',
      end_date: '2027-02-04',
      location: 'Kassala',
      with_driver: false,
      ...extra,
    })
  })

  it('keeps the requirements when written, count as a number', () => {
    expect(fleetBody({ ...fields, vehicle_count: '7' as unknown as number, requirements: 'Air conditioning' }, false, null)).toMatchObject({
      vehicle_count: 7,
      requirements: 'Air conditioning',
    })
  })
})

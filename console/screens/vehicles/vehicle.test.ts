import { describe, expect, it } from 'vitest'
import { approvalBody, cityChoices, emptyFields, fillFields, vehicleBody, vehicleListAddress } from './vehicle'
import { record } from './testing'

const files = { photo: 'P', licence: 'L' }

describe('vehicle body', () => {
  it.each([
    ['no box filled', { hour: '', day: '', month: '' }, []],
    [
      'filled boxes in unit order, whatever was typed first',
      { month: '600000', hour: 1500.25, day: '' },
      [
        { unit: 'hour', price: 1500.25 },
        { unit: 'month', price: 600000 },
      ],
    ],
    ['a zero is a filled box', { hour: '', day: 0, month: '' }, [{ unit: 'day', price: 0 }]],
  ])('prices: %s', (_, prices, expected) => {
    const fields = { ...emptyFields(), prices: prices as never }
    expect(vehicleBody(fields, files).prices).toEqual(expected)
  })

  it.each([
    ['', null],
    [2015, 2015],
  ] as const)('year %j is sent as %j', (year, expected) => {
    expect(vehicleBody({ ...emptyFields(), year }, files).year).toBe(expected)
  })

  it('sends owner_id only when one is given, and the plate as typed', () => {
    const fields = { ...emptyFields(), plate: ' krt  12 ', city_id: 'C1', owner_id: 'ORG1' }
    expect(vehicleBody(fields, files)).toEqual({
      type: 'hilux_4x4',
      plate: ' krt  12 ',
      city_id: 'C1',
      year: null,
      driver_available: false,
      photo_file_id: 'P',
      licence_file_id: 'L',
      prices: [],
    })
    expect(vehicleBody(fields, files, 'ORG1').owner_id).toBe('ORG1')
  })
})

describe('filling the form from a record', () => {
  it('copies the record, empties the units it has no price for, and leaves the owner', () => {
    const fields = { ...emptyFields(), owner_id: 'ORG1', plate: 'edited' }
    fields.prices.hour = 99
    fields.driver_prices.hour = 5
    fillFields(fields, record({ year: null }))
    expect(fields).toEqual({
      type: 'salon',
      plate: 'KRT V1',
      city_id: 'C2',
      year: '',
      driver_available: true,
      owner_id: 'ORG1',
      prices: { hour: '', day: 25000, month: 600000.5 },
      driver_prices: { hour: '', day: '', month: 90000 },
    })
  })
})

describe('approval body', () => {
  it.each([
    ['only the filled boxes of priced units', true, { hour: 7, day: '', month: 0 }, { month: 0 }],
    ['both priced units', true, { hour: '', day: '1200.5', month: 9 }, { day: 1200.5, month: 9 }],
    ['an empty record for a vehicle without a driver, whatever the boxes hold', false, { hour: '', day: 5, month: 9 }, {}],
  ])('%s', (_, driver, boxes, expected) => {
    const fields = { ...emptyFields(), driver_prices: boxes as never }
    expect(approvalBody(fields, record({ driver_available: driver }))).toEqual({ driver_prices: expected })
  })
})

describe('list address and cities', () => {
  it.each([
    [1, '', '', '/vehicles?page=1'],
    [3, 'KRT 1', 'under_review', '/vehicles?page=3&q=KRT+1&approval=under_review'],
    [1, '', 'rejected', '/vehicles?page=1&approval=rejected'],
  ])('page %i, search %j, approval %j', (page, search, approval, expected) => {
    expect(vehicleListAddress(page, search, approval)).toBe(expected)
  })

  it('flattens the cities of every state in the order received', () => {
    const city = (id: string) => ({ id, name_ar: id, name_en: id })
    expect(cityChoices([{ cities: [city('B'), city('A')] }, { cities: [] }, { cities: [city('C')] }]).map((c) => c.id)).toEqual([
      'B',
      'A',
      'C',
    ])
  })
})

import { describe, expect, it } from 'vitest'
import { PointPicker, categoryForWeight, emptyFields, estimateBody, orderBody } from './formState'

describe('picking points', () => {
  it('two clicks on a fresh map set pickup then drop-off; a third moves the drop-off again', () => {
    const picker = new PointPicker()
    picker.pick(15.1, 32.1)
    expect(picker.active).toBe('dropoff')
    picker.pick(15.2, 32.2)
    picker.pick(15.3, 32.3)
    expect(picker.pickup).toMatchObject({ lat: 15.1, lng: 32.1 })
    expect(picker.dropoff).toMatchObject({ lat: 15.3, lng: 32.3 })
    expect(picker.active).toBe('dropoff')
  })

  it('pickup chosen again after both are set: the pickup moves and stays active', () => {
    const picker = new PointPicker()
    picker.pick(15.1, 32.1)
    picker.pick(15.2, 32.2)
    picker.activate('pickup')
    picker.pick(15.4, 32.4)
    expect(picker.pickup).toMatchObject({ lat: 15.4, lng: 32.4 })
    expect(picker.dropoff).toMatchObject({ lat: 15.2, lng: 32.2 })
    expect(picker.active).toBe('pickup')
  })

  it('keeps the typed address and rounds to six places', () => {
    const picker = new PointPicker()
    picker.setAddress('pickup', 'Souq Arabi')
    picker.pick(15.123456789, 32.98765449)
    expect(picker.pickup).toEqual({ lat: 15.123457, lng: 32.987654, address: 'Souq Arabi' })
  })

  it('a restored point lies over an empty one', () => {
    const picker = new PointPicker()
    picker.setAddress('dropoff', 'old')
    picker.restore('dropoff', { lat: 15.5, lng: 32.5 })
    expect(picker.dropoff).toEqual({ lat: 15.5, lng: 32.5, address: '' })
    expect(picker.placed()).toEqual([{ name: 'dropoff', lat: 15.5, lng: 32.5 }])
  })
})

describe('vehicle type by weight', () => {
  const rows = [
    { code: 'truck', max_weight_kg: null },
    { code: 'car', max_weight_kg: '500' },
    { code: 'motorbike', max_weight_kg: 20 },
    { code: 'pickup', max_weight_kg: 1500 },
  ]
  it.each([
    [5, 'motorbike'],
    [20, 'motorbike'],
    [25, 'car'],
    [1500, 'pickup'],
    [1500.01, undefined],
  ])('%d kg: %s', (weight, expected) => {
    expect(categoryForWeight(weight, rows)).toBe(expected)
  })

  it('without category rows nothing is chosen', () => {
    expect(categoryForWeight(1, [])).toBeUndefined()
  })
})

describe('bodies', () => {
  function filled() {
    const picker = new PointPicker()
    picker.pick(15.5, 32.5)
    picker.setAddress('pickup', 'Bahri')
    const fields = { ...emptyFields(), weight_kg: 12.5, recipient_name: 'Amna', recipient_phone: '0912345678' }
    return { picker, fields }
  }

  it('a point without an address is sent without it; one without a place not at all', () => {
    const { picker, fields } = filled()
    expect(estimateBody(picker, fields)).toEqual({
      pickup: { lat: 15.5, lng: 32.5, address: 'Bahri' },
      weight_kg: 12.5,
      category: 'car',
    })
    picker.pick(15.6, 32.6)
    expect(estimateBody(picker, fields).dropoff).toEqual({ lat: 15.6, lng: 32.6 })
  })

  it('an empty weight box is left out', () => {
    const { picker, fields } = filled()
    expect(estimateBody(picker, { ...fields, weight_kg: '' })).not.toHaveProperty('weight_kg')
  })

  it.each([
    ['staff order', true, { organization_id: 'ORG' }],
    ['other modes', false, {}],
  ])('order body in %s', (_, withClient, client) => {
    const { picker, fields } = filled()
    expect(orderBody(picker, { ...fields, organization_id: 'ORG' }, withClient)).toEqual({
      pickup: { lat: 15.5, lng: 32.5, address: 'Bahri' },
      weight_kg: 12.5,
      category: 'car',
      recipient_name: 'Amna',
      recipient_phone: '0912345678',
      content: 'package',
      quantity: 1,
      ...client,
    })
  })

  it('notes only when written; an emptied quantity box sends 0', () => {
    const { picker, fields } = filled()
    const body = orderBody(picker, { ...fields, notes: 'Fragile', quantity: '' }, false)
    expect(body.notes).toBe('Fragile')
    expect(body.quantity).toBe(0)
  })
})

import { describe, expect, it } from 'vitest'
import { bankTitle, cityFields, cityRows, keepUnchanged, type SettingsAnswer, type StateRow } from './settings'

const states: StateRow[] = [
  {
    id: 'S1',
    name_ar: 'الخرطوم',
    name_en: 'Khartoum',
    active: true,
    cities: [
      { id: 'C1', name_ar: 'بحري', name_en: 'Bahri', lat: 15.6, lng: 32.5, active: true },
      { id: 'C2', name_ar: 'أم درمان', name_en: 'Omdurman', lat: 15.65, lng: 32.48, active: false },
    ],
  },
  { id: 'S2', name_ar: 'كسلا', name_en: 'Kassala', active: false, cities: [] },
  {
    id: 'S3',
    name_ar: 'الجزيرة',
    name_en: 'Gezira',
    active: true,
    cities: [{ id: 'C3', name_ar: 'ود مدني', name_en: 'Wad Madani', lat: 14.4, lng: 33.5, active: true }],
  },
]

describe('cities of the settings answer', () => {
  it('lists every city of every state in order, each with its state as state_id and nothing else changed', () => {
    expect(cityRows(states)).toEqual([
      { ...states[0]!.cities[0], state_id: 'S1' },
      { ...states[0]!.cities[1], state_id: 'S1' },
      { ...states[2]!.cities[0], state_id: 'S3' },
    ])
  })

  it.each([
    ['ar', ['الخرطوم', 'كسلا', 'الجزيرة']],
    ['en', ['Khartoum', 'Kassala', 'Gezira']],
  ])('in %s the state choice offers every state by its name, valued by id', (locale, names) => {
    const choice = cityFields(states, locale).find((field) => field.key === 'state_id')!
    expect(choice.type).toBe('select')
    expect(choice.options).toEqual(names.map((label, index) => ({ value: states[index]!.id, label })))
  })

  it('a latitude or longitude left empty is sent as 0, not as none', () => {
    const fields = cityFields(states, 'en')
    expect(fields.map((field) => field.key)).toEqual(['state_id', 'name_ar', 'name_en', 'lat', 'lng', 'active'])
    expect(fields.filter((field) => field.key === 'lat' || field.key === 'lng')).toEqual([
      { key: 'lat', type: 'number' },
      { key: 'lng', type: 'number' },
    ])
  })
})

describe('bank account title', () => {
  it.each([
    [{ bank_name: 'Bank of Khartoum', account_number: '0012-55', currency: 'USD' }, 'Bank of Khartoum · 0012-55 · USD'],
    [{ bank_name: 'Omdurman National', account_number: 77, currency: 'SDG' }, 'Omdurman National · 77 · SDG'],
    [{ bank_name: 'Faisal', currency: 'SDG' }, 'Faisal ·  · SDG'],
  ])('%j reads %s', (row, title) => {
    expect(bankTitle(row)).toBe(title)
  })
})

describe('a reload keeps the forms of unchanged records', () => {
  const answer = (idle: number, baseFee: number): SettingsAnswer => ({
    values: { idle_minutes: idle, commission_delivery: null },
    delivery_categories: [
      { code: 'motorbike', base_fee: 5, per_km: 1, per_kg: null, max_weight_kg: 20 },
      { code: 'car', base_fee: baseFee, per_km: 2, per_kg: null, max_weight_kg: 300 },
    ],
    bank_accounts: [],
    states,
  })

  it('hands back the same records where nothing changed and the new ones where something did', () => {
    const older = answer(15, 10)
    const newer = answer(15, 12)
    const kept = keepUnchanged(older, newer)
    expect(kept.values).toBe(older.values)
    expect(kept.delivery_categories[0]).toBe(older.delivery_categories[0])
    expect(kept.delivery_categories[1]).toBe(newer.delivery_categories[1])
    expect(kept.states).toBe(newer.states)
    const changed = answer(30, 10)
    expect(keepUnchanged(older, changed).values).toBe(changed.values)
  })

  it('takes a category the older answer did not have, and the whole answer at first', () => {
    const newer = answer(15, 10)
    const older = { ...newer, delivery_categories: newer.delivery_categories.slice(0, 1) }
    expect(keepUnchanged(older, newer).delivery_categories[1]).toBe(newer.delivery_categories[1])
    expect(keepUnchanged(null, newer)).toBe(newer)
  })
})

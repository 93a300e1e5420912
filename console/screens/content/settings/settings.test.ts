import { describe, expect, it } from 'vitest'
import { bankTitle, cityRows, type StateRow } from './settings'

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

describe('city rows of the settings answer', () => {
  it('lists every city of every state in order, each with its state as state_id and nothing else changed', () => {
    expect(cityRows(states)).toEqual([
      { ...states[0]!.cities[0], state_id: 'S1' },
      { ...states[0]!.cities[1], state_id: 'S1' },
      { ...states[2]!.cities[0], state_id: 'S3' },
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

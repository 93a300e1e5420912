import { describe, expect, it } from 'vitest'
import {
  cheapestPerCurrency,
  emptyDraft,
  invitable,
  itemNames,
  requestBody,
  runningTotal,
  type DirectoryEntry,
  type QuoteItem,
  type QuoteRow,
  type SupplierQuote,
} from './quote'

function quote(id: string, total: SupplierQuote['total'], currency: SupplierQuote['currency'] = 'SDG'): SupplierQuote {
  return {
    id,
    supplier: { id: `S${id}`, name: id, city_ar: '', city_en: '', phone: '' },
    status: total === null ? 'invited' : 'quoted',
    total,
    currency,
    lines: [],
  }
}

describe('cheapest per currency', () => {
  it.each([
    ['equal totals written differently: the first received wins', [quote('a', '1200.00'), quote('b', 1200), quote('c', 900, 'USD')], ['a', 'c']],
    ['compared as numbers, not as texts', [quote('a', '950'), quote('b', '10000'), quote('c', '9500')], ['a']],
    ['a cheaper USD total never beats SDG', [quote('a', 5, 'USD'), quote('b', 5000), quote('c', 4000)], ['a', 'c']],
    ['unanswered quotes are never chosen', [quote('a', null), quote('b', null, 'USD'), quote('c', '0.50')], ['c']],
    ['nothing answered: nothing emphasised', [quote('a', null), quote('b', null)], []],
    ['a later smaller one replaces the first', [quote('a', '300.10'), quote('b', '300.09')], ['b']],
  ])('%s', (_, quotes, expected) => {
    expect([...cheapestPerCurrency(quotes)].sort()).toEqual(expected)
  })
})

describe('suppliers that may be asked', () => {
  const entry = (supplier: string, category: DirectoryEntry['category']): DirectoryEntry => ({
    id: `C${supplier}`,
    supplier_id: supplier,
    company_name: supplier,
    category,
    state_ar: '',
    state_en: '',
    city_ar: '',
    city_en: '',
  })
  const directory = [entry('S1', 'food_supplies'), entry('S2', 'it_services'), entry('S3', 'food_supplies')]

  it('narrowed to the category, without those holding a quote in any status, compared by supplier id', () => {
    const asked = [{ ...quote('q', null), supplier: { ...quote('q', null).supplier, id: 'S3' } }]
    expect(invitable(directory, asked, 'food_supplies').map((found) => found.supplier_id)).toEqual(['S1'])
    expect(invitable(directory, asked, '').map((found) => found.supplier_id)).toEqual(['S1', 'S2'])
    // A catalogue id equal to an asked supplier's user id does not hide the entry.
    const byCatalog = [{ ...asked[0]!, supplier: { ...asked[0]!.supplier, id: 'CS1' } }]
    expect(invitable(directory, byCatalog, 'food_supplies').map((found) => found.supplier_id)).toEqual(['S1', 'S3'])
  })
})

describe('running total of a supplier quote', () => {
  const items: QuoteItem[] = [
    { id: 'i1', name: 'Rice', quantity: '3', unit: 'kg' },
    { id: 'i2', name: 'Oil', quantity: 0.1, unit: 'unit' },
    { id: 'i3', name: 'Salt', quantity: '2.5', unit: 'bundle' },
  ]
  it.each([
    ['exact to the cent where floats drift', { i1: '0.1', i2: '0.7', i3: '' }, 37],
    ['decimal quantities', { i1: '', i2: '', i3: '19.99' }, 4998],
    ['unpriced items add nothing', {}, 0],
    ['all priced', { i1: 1000, i2: '50', i3: '4' }, 301500],
  ])('%s', (_, prices, hundredths) => {
    expect(runningTotal(items, prices)).toBe(hundredths)
  })
})

describe('new request body', () => {
  it('quantities as numbers; empty optional members and the client when not asked for are left out', () => {
    const draft = { ...emptyDraft(), delivery_city_id: 'C1', organization_id: 'O1' }
    draft.items = [
      { name: 'Rice', quantity: 2.5, unit: 'kg' },
      { name: 'Oil', quantity: 1, unit: 'unit' },
    ]
    expect(requestBody(draft, true)).toEqual({
      items: [
        { name: 'Rice', quantity: 2.5, unit: 'kg' },
        { name: 'Oil', quantity: 1, unit: 'unit' },
      ],
      delivery_city_id: 'C1',
      organization_id: 'O1',
    })
    expect(requestBody({ ...draft, needed_by: '2026-12-20', notes: 'Gate 3' }, false)).toEqual({
      items: expect.any(Array),
      delivery_city_id: 'C1',
      needed_by: '2026-12-20',
      notes: 'Gate 3',
    })
  })
})

it('list item names joined by the Arabic comma, as records or names', () => {
  const row = { items: [{ name: 'Rice' }, { name: 'Oil' }] } as QuoteRow
  expect(itemNames(row)).toBe('Rice، Oil')
  expect(itemNames({ ...row, items: ['Rice'] })).toBe('Rice')
})

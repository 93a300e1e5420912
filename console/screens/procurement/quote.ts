// Quote requests and supplier catalogues: the records as the server sends
// them, and the rules the procurement screens draw them by.
import { apiRequest } from '@/core/transport'
import type { Currency, ValueOf } from '@/model/lists'
import type { procurementUnits, quoteStatuses, supplierCategories } from '@/model/lists'
import { cents, type Amount } from '@/screens/payments/money'

export type Unit = ValueOf<typeof procurementUnits>
export type QuoteStatus = ValueOf<typeof quoteStatuses>
export type SupplierCategory = ValueOf<typeof supplierCategories>
export type SupplierQuoteStatus = 'invited' | 'quoted' | 'awarded' | 'not_awarded'
export type Decimal = Amount
export type Lang = 'ar' | 'en'

export interface Cited {
  city_ar: string
  city_en: string
}

export interface QuoteItem {
  id: string
  name: string
  quantity: Decimal
  unit: Unit
}

export interface QuoteLine {
  item_id: string
  unit_price: Decimal
  line_total: Decimal
}

export interface OwnQuote {
  status: SupplierQuoteStatus
  total?: Decimal | null
  currency?: Currency
  note?: string | null
  lines?: QuoteLine[]
}

export interface QuoteRequest extends Cited {
  id: string
  number: number | string
  status: QuoteStatus
  items: QuoteItem[]
  needed_by?: string | null
  notes?: string | null
  organization?: { name: string; phone: string } | null
  my_quote?: OwnQuote | null
}

export interface QuoteRow extends Cited {
  id: string
  number: number | string
  status: QuoteStatus
  created_at: string
  items: { name: string }[] | string[]
  organization?: { name: string } | null
  quoted?: number
  invited?: number
  my_quote?: { status: SupplierQuoteStatus } | null
}

export interface SupplierQuote {
  id: string
  supplier: Cited & { id: string; name: string; phone: string }
  status: SupplierQuoteStatus
  total: Decimal | null
  currency: Currency
  lines: QuoteLine[]
  note?: string | null
}

export interface DirectoryEntry extends Cited {
  id: string
  supplier_id: string
  company_name: string
  category: SupplierCategory
  state_ar: string
  state_en: string
  photo_url?: string | null
}

export interface Catalog {
  id: string
  title: string
  description?: string | null
  company_name: string
  /** Sent back with a change: one made on a catalogue changed since it was read is refused. */
  version?: number
}

export interface Product {
  id: string
  name: string
  unit: Unit
  description?: string | null
  image_file_id?: string | null
  image_url?: string | null
  /** Sent back with a change, as a catalogue's. */
  version?: number
}

export interface City {
  id: string
  name_ar: string
  name_en: string
}

export interface State extends City {
  cities: City[]
}

/** The member of a bilingual pair in the display language: `named(city, 'name', 'ar')` is `city.name_ar`. */
export function named<B extends string>(record: { [K in `${B}_${Lang}`]: string }, base: B, lang: string): string {
  return record[`${base}_${lang === 'ar' ? 'ar' : 'en'}` as `${B}_${Lang}`]
}

export function loadStates(): Promise<State[]> {
  return apiRequest<State[]>('GET', '/reference/states')
}

/** Every state's cities in one list, for a choice of city. */
export async function loadCities(): Promise<City[]> {
  return (await loadStates()).flatMap((state) => state.cities)
}

/** A list entry's item names, joined by the Arabic comma in both languages. */
export function itemNames(row: QuoteRow): string {
  return row.items.map((item) => (typeof item === 'string' ? item : item.name)).join('، ')
}

/**
 * The quotes whose total is shown as the cheapest: for each currency apart,
 * the smallest total among the answered quotes of that currency, the first in
 * the received order on a tie. Currencies are never compared with each other.
 */
export function cheapestPerCurrency(quotes: readonly SupplierQuote[]): Set<string> {
  const best = new Map<Currency, SupplierQuote>()
  for (const quote of quotes) {
    if (quote.total === null || quote.total === undefined || quote.total === '') continue
    const held = best.get(quote.currency)
    if (!held || cents(quote.total) < cents(held.total!)) best.set(quote.currency, quote)
  }
  return new Set([...best.values()].map((quote) => quote.id))
}

/** The directory entries that may still be asked: of the category, none already holding a quote here. */
export function invitable(
  entries: readonly DirectoryEntry[],
  quotes: readonly SupplierQuote[],
  category: SupplierCategory | '',
): DirectoryEntry[] {
  const asked = new Set(quotes.map((quote) => quote.supplier.id))
  return entries.filter((entry) => (!category || entry.category === category) && !asked.has(entry.supplier_id))
}

/** Sum of unit price × quantity over the priced items, in hundredths; unpriced items add nothing. */
export function runningTotal(items: readonly QuoteItem[], prices: Record<string, Decimal>): number {
  let total = 0
  for (const item of items) {
    const price = prices[item.id]
    if (price === undefined || price === '' || Number.isNaN(Number(price))) continue
    // Both sides hold at most two places: multiply in hundredths, round once.
    total += Math.round((cents(price) * cents(item.quantity)) / 100)
  }
  return total
}

export interface ItemDraft {
  name: string
  quantity: number | ''
  unit: Unit
}

export interface QuoteDraft {
  organization_id: string
  items: ItemDraft[]
  delivery_city_id: string
  needed_by: string
  notes: string
}

export const maxItems = 100

export function newItem(): ItemDraft {
  return { name: '', quantity: 1, unit: 'unit' }
}

export function emptyDraft(): QuoteDraft {
  return { organization_id: '', items: [newItem()], delivery_city_id: '', needed_by: '', notes: '' }
}

/** The body of a new request: quantities as numbers, empty optional members left out. */
export function requestBody(draft: QuoteDraft, withClient: boolean): Record<string, unknown> {
  const body: Record<string, unknown> = {
    items: draft.items.map((item) => ({ name: item.name, quantity: Number(item.quantity), unit: item.unit })),
    delivery_city_id: draft.delivery_city_id,
  }
  if (draft.needed_by) body.needed_by = draft.needed_by
  if (draft.notes) body.notes = draft.notes
  if (withClient && draft.organization_id) body.organization_id = draft.organization_id
  return body
}

/** The colour of a status chip, borrowed from the order statuses of the same sense. */
export const chipTone: Readonly<Record<QuoteStatus | SupplierQuoteStatus, string>> = {
  submitted: 'available',
  open: 'processing',
  awarded: 'delivered',
  closed: 'cancelled',
  invited: 'pending_payment',
  quoted: 'available',
  not_awarded: 'cancelled',
}

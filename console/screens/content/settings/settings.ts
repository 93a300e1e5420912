// The settings screen's tabs, the fields of each record it edits, and how the
// settings answer becomes the rows of its lists: the screen only draws these.
import type { FieldSpec, Row } from '@/core/autoform'
import { currencies } from '@/model/lists'

export const settingsTabs = ['general', 'rates', 'banks', 'states', 'cities'] as const
export type SettingsTab = (typeof settingsTabs)[number]

/** Catalogue key of a tab's label: `admin.general`, `admin.rates`, … */
export const tabLabel = (tab: SettingsTab) => `admin.${tab}`

export interface StateRow extends Row {
  id: string
  name_ar: string
  name_en: string
  cities: Row[]
}

/** GET /settings */
export interface SettingsAnswer {
  values: Row
  delivery_categories: Row[]
  bank_accounts: Row[]
  states: StateRow[]
}

const text = (key: string): FieldSpec => ({ key })
/** A machine value: reads left to right in Arabic too. */
const code = (key: string): FieldSpec => ({ key, ltr: true, digits: true })
const whole = (key: string): FieldSpec => ({ key, type: 'number' })
const optionalNumber = (key: string): FieldSpec => ({ key, type: 'number', nullable: true })
const active: FieldSpec = { key: 'active', type: 'checkbox' }

/** The one general record; an empty commission means none, an empty limit is sent as 0 and refused. */
export const generalFields: FieldSpec[] = [
  optionalNumber('commission_delivery'),
  optionalNumber('commission_rental'),
  whole('idle_minutes'),
  whole('unpaid_hours'),
  whole('driver_max_active'),
  whole('no_driver_alert_hours'),
  code('min_android'),
  code('min_ios'),
  code('min_windows'),
]

export const rateFields: FieldSpec[] = ['base_fee', 'per_km', 'per_kg', 'max_weight_kg'].map(optionalNumber)

export const bankFields: FieldSpec[] = [
  text('bank_name'),
  text('account_name'),
  code('account_number'),
  { key: 'currency', type: 'select', options: currencies.values.map((code) => ({ value: code, label: code })) },
  active,
]

export const stateFields: FieldSpec[] = [text('name_ar'), text('name_en'), active]

/** A city's fields; its state is chosen among the states by name in the display language. */
export function cityFields(states: readonly StateRow[], locale: string): FieldSpec[] {
  return [
    {
      key: 'state_id',
      type: 'select',
      options: states.map((state) => ({ value: state.id, label: nameIn(state, locale) })),
    },
    text('name_ar'),
    text('name_en'),
    whole('lat'),
    whole('lng'),
    active,
  ]
}

export const bankDefaults: Readonly<Row> = { currency: 'SDG', active: true }
/** New states and cities start active. */
export const placeDefaults: Readonly<Row> = { active: true }

/** The name of a state or city in the display language. */
export function nameIn(row: Row, locale: string): string {
  return String(row[locale === 'ar' ? 'name_ar' : 'name_en'] ?? '')
}

/** "bank · number · currency" */
export function bankTitle(row: Row): string {
  return [row.bank_name, row.account_number, row.currency].map((part) => String(part ?? '')).join(' · ')
}

/** Every city of every state, each carrying its state's id to edit it with. */
export function cityRows(states: readonly StateRow[]): Row[] {
  return states.flatMap((state) => (state.cities ?? []).map((city) => ({ ...city, state_id: state.id })))
}

// What the reports screen asks for and how it shows a report's cells. The
// server picks the columns; the screen only labels and formats them.
import { i18n, hasKey } from '@/i18n'
import { formatMoney } from '@/core/format'
import { reportNames, type ValueOf } from '@/model/lists'

export type ReportName = ValueOf<typeof reportNames>

export type Cell = string | number | null | undefined
export type ReportRow = Record<string, Cell>

export interface Report {
  columns: string[]
  rows: ReportRow[]
}

export interface Range {
  from: string
  to: string
}

/** The reports a role may read: what payees are owed is the admins', as on the earnings screen. */
export function reportsFor(role: string | undefined): ReportName[] {
  return reportNames.values.filter((name) => name !== 'owed' || role === 'admin')
}

/** Today back to the first of its month: a single day on the 1st. */
export function monthSoFar(today: string): Range {
  return { from: `${today.slice(0, 8)}01`, to: today }
}

/** The report's address; `owed` takes the dates too, though it ignores them. */
export function reportAddress(name: ReportName, range: Range, csv = false): string {
  const query = new URLSearchParams({ from: range.from, to: range.to })
  if (csv) query.set('format', 'csv')
  return `/reports/${name}?${query.toString()}`
}

export function downloadName(name: ReportName, range: Range): string {
  return `dunvelo-${name}-${range.from}-${range.to}.csv`
}

const moneyColumns = new Set(['received', 'refunded', 'net', 'gross', 'commission', 'amount'])

// Where each service keeps its status labels; other services show the raw value.
const statusNamespaces: Record<string, string> = {
  delivery: 'orders.status',
  rental: 'rental.status',
  fleet: 'fleet.status',
  quote: 'quotes.status',
  solution: 'solutions.status',
}

/** The label of a catalogue entry when the current language has it, else the value as sent. */
function labelOr(key: string | null, value: string): string {
  return key !== null && hasKey(key) ? i18n.global.t(key) : value
}

/** A cell as shown, by its column. */
export function cellText(column: string, row: ReportRow): string {
  const value = row[column]
  if (value === null || value === undefined) return ''
  const text = String(value)
  if (moneyColumns.has(column)) return formatMoney(text, String(row.currency ?? 'SDG'))
  switch (column) {
    case 'service':
      return labelOr(`reports.services.${text}`, text)
    case 'role':
      return labelOr(`roles.${text}`, text)
    case 'status': {
      const namespace = statusNamespaces[String(row.service)]
      return labelOr(namespace ? `${namespace}.${text}` : null, text)
    }
    default:
      return text
  }
}

/** Columns of machine values that read left to right in either language. */
export const leftToRight = new Set(['phone'])

/** Columns whose cells keep to one line. */
export const unbroken = new Set(['count', 'currency', 'phone', 'role', ...moneyColumns])

// The dashboard's arithmetic: which tiles to show and where they lead, the six
// monthly windows in Khartoum, and the figures of every chart from report rows.
import { khartoumToday } from '@/core/format'
import type { RouteLocationRaw } from 'vue-router'

// ---------------------------------------------------------------- tiles

interface TileRow {
  member: string
  label: string
  route: string
  query?: Record<string, string>
}

/** The known work counts, in display order. */
export const tileRows: readonly TileRow[] = [
  { member: 'receipts_to_confirm', label: 'admin.receiptsToConfirm', route: 'admin-payments' },
  { member: 'orders_without_driver', label: 'admin.ordersWithoutDriver', route: 'admin-orders', query: { unclaimed: '1' } },
  { member: 'driver_reports', label: 'admin.driverReports', route: 'admin-orders', query: { reports: '1' } },
  { member: 'vehicles_to_review', label: 'admin.vehiclesToReview', route: 'admin-vehicles', query: { approval: 'under_review' } },
  { member: 'new_fleet_requests', label: 'admin.newFleetRequests', route: 'admin-fleet', query: { status: 'pending' } },
  { member: 'new_quote_requests', label: 'admin.newQuoteRequests', route: 'admin-quotes', query: { status: 'submitted' } },
  { member: 'new_solution_requests', label: 'admin.newSolutionRequests', route: 'admin-solutions', query: { status: 'submitted' } },
  { member: 'payouts_due', label: 'admin.payoutsDue', route: 'admin-earnings' },
  { member: 'overdue_fleet_periods', label: 'admin.overdueFleetPeriods', route: 'admin-fleet', query: { overdue: '1' } },
  { member: 'accounts_to_approve', label: 'admin.accountsToApprove', route: 'admin-users', query: { status: 'pending' } },
  { member: 'unread_messages', label: 'admin.unreadMessages', route: 'admin-content', query: { tab: 'messages' } },
]

export type WorkCounts = Record<string, number>

export interface Tile {
  member: string
  count: number
  label: string
  to: RouteLocationRaw
}

/** A tile for every known member the answer has, zero included; unknown members are ignored. */
export function tilesOf(counts: WorkCounts, lang: string): Tile[] {
  return tileRows
    .filter((row) => Object.hasOwn(counts, row.member))
    .map((row) => ({
      member: row.member,
      count: Number(counts[row.member]),
      label: row.label,
      to: { name: row.route, params: { lang }, query: { ...row.query } },
    }))
}

// ---------------------------------------------------------------- windows

export interface Window {
  from: string
  to: string
}

const pad = (value: number) => String(value).padStart(2, '0')
const isoDate = (year: number, month: number, day: number) => `${year}-${pad(month + 1)}-${pad(day)}`

/** The six months up to today in Khartoum, oldest first; the last one ends today. */
export function monthWindows(now = Date.now()): Window[] {
  const today = khartoumToday(now)
  const year = Number(today.slice(0, 4))
  const month = Number(today.slice(5, 7)) - 1
  const windows: Window[] = []
  for (let r = 0; r < 6; r += 1) {
    // Date.UTC rolls a negative month back into the year before.
    const start = new Date(Date.UTC(year, month - (5 - r), 1))
    const y = start.getUTCFullYear()
    const m = start.getUTCMonth()
    const lastDay = new Date(Date.UTC(y, m + 1, 0)).getUTCDate()
    windows.push({ from: isoDate(y, m, 1), to: r === 5 ? today : isoDate(y, m, lastDay) })
  }
  return windows
}

// ---------------------------------------------------------------- report figures

export interface RequestRow {
  service: string
  status: string
  count: number
}

export interface RevenueRow {
  currency: string
  service: string
  received: number | string
}

export const services = ['delivery', 'rental', 'fleet', 'quote', 'solution'] as const
type Service = (typeof services)[number]

const doneStatus: Record<Service, string> = {
  delivery: 'delivered',
  rental: 'completed',
  fleet: 'approved',
  quote: 'awarded',
  solution: 'completed',
}
const stoppedStatuses: Record<Service, readonly string[]> = {
  delivery: ['cancelled'],
  rental: ['cancelled'],
  fleet: ['rejected', 'not_found'],
  quote: ['closed'],
  solution: ['declined'],
}

const isService = (service: string): service is Service => Object.hasOwn(doneStatus, service)
const isDone = (row: RequestRow) => isService(row.service) && doneStatus[row.service] === row.status
const isStopped = (row: RequestRow) => isService(row.service) && stoppedStatuses[row.service].includes(row.status)
const countOf = (rows: RequestRow[]) => rows.reduce((sum, row) => sum + (Number(row.count) || 0), 0)

export interface MonthCount {
  start: string
  count: number
}
export interface BarItem {
  label: string
  value: number
}
export interface RingItem {
  label: string
  total: number
  done: number
}
export interface PieItem {
  label: string
  value: number
  text?: string
}
export interface StateRow {
  label: string
  count: number
  share: number
}

/** The items with their label keys turned into texts. */
export function withLabels<Item extends { label: string }>(items: Item[], t: (key: string) => string): Item[] {
  return items.map((item) => ({ ...item, label: t(item.label) }))
}

/** count ÷ all × 100 to the nearest whole number; 0 when there is nothing. */
export function percent(count: number, all: number): number {
  return all > 0 ? Math.round((count / all) * 100) : 0
}

/** The figures of the four request charts; labels are catalogue keys. */
export function requestFigures(windows: Window[], answers: RequestRow[][]) {
  const all = answers.flat()
  const serviceRows = (service: Service) => all.filter((row) => row.service === service)
  const total = countOf(all)
  const done = countOf(all.filter(isDone))
  const stopped = countOf(all.filter(isStopped))
  const state = (label: string, count: number): StateRow => ({ label, count, share: percent(count, total) })
  return {
    months: windows.map((window, index): MonthCount => ({ start: window.from, count: countOf(answers[index] ?? []) })),
    byService: services.map((service): BarItem => ({
      label: `reports.services.${service}`,
      value: countOf(serviceRows(service)),
    })),
    completion: services.map((service): RingItem => ({
      label: `reports.services.${service}`,
      total: countOf(serviceRows(service)),
      done: countOf(serviceRows(service).filter(isDone)),
    })),
    states: [
      state('charts.done', done),
      state('charts.stopped', stopped),
      state('charts.open', total - done - stopped),
    ],
  }
}

export const moneyServices = ['delivery', 'rental', 'fleet_period', 'solution'] as const

export interface MoneyPie {
  currency: string
  items: (PieItem & { received: number | string })[]
}

/**
 * One pie per currency in order of first appearance, with the four services in
 * fixed order (a service keeps its colour in every pie); a currency with
 * nothing received above 0 gets none. Labels are catalogue keys; the legend's
 * amount is left to the screen, which formats it.
 */
export function moneyPies(rows: RevenueRow[]): MoneyPie[] {
  const currencies = [...new Set(rows.map((row) => row.currency))]
  return currencies
    .map((currency) => ({
      currency,
      items: moneyServices.map((service) => {
        const row = rows.find((candidate) => candidate.currency === currency && candidate.service === service)
        const received = row?.received ?? 0
        return { label: `reports.services.${service}`, value: Math.max(0, Number(received) || 0), received }
      }),
    }))
    .filter((pie) => pie.items.some((item) => item.value > 0))
}

// ---------------------------------------------------------------- drawing numbers

/** The trend's scale top: the largest count rounded up to a multiple of 4, at least 4. */
export function scaleTop(counts: number[]): number {
  return Math.max(4, Math.ceil(Math.max(0, ...counts) / 4) * 4)
}

/** Where point i of n sits, as fractions of the plot: x across, y up from the bottom. */
export function pointAt(index: number, n: number, count: number, top: number): { x: number; y: number } {
  return { x: (index + 0.5) / n, y: count / top }
}

export interface Slice {
  /** Position in the item list: the series colour. */
  position: number
  item: PieItem
  share: number
  /** Start and end as fractions of the full turn, clockwise from the top. */
  start: number
  end: number
}

/** The pie's slices: items with a share above 0, each from where the last ended. */
export function pieSlices(items: PieItem[]): Slice[] {
  const sum = items.reduce((total, item) => total + Math.max(0, item.value), 0)
  if (sum <= 0) return []
  const slices: Slice[] = []
  let at = 0
  items.forEach((item, position) => {
    const share = (Math.max(0, item.value) / sum) * 100
    if (share <= 0) return
    slices.push({ position, item, share, start: at, end: at + share / 100 })
    at += share / 100
  })
  return slices
}

/** Centre text and arc fraction of a ring; "—" when there is nothing to complete. */
export function ring(item: RingItem): { percent: number; centre: string } {
  const value = percent(item.done, item.total)
  return { percent: value, centre: item.total > 0 ? `${value}%` : '—' }
}

/** A point on the circle of radius r around (c, c), a fraction of the turn clockwise from the top. */
export function onCircle(c: number, r: number, turn: number): [number, number] {
  const angle = turn * 2 * Math.PI
  return [c + r * Math.sin(angle), c - r * Math.cos(angle)]
}

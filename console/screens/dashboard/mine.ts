// The per-user figures block: the groups the client knows, what is derived from
// each, and which charts the answer makes. Labels are catalogue keys.
import {
  fleetStatuses,
  orderStatuses,
  quoteStatuses,
  rentalStatuses,
  roles,
  solutionStatuses,
  vehicleApprovalStates,
} from '@/model/lists'
import type { BarItem, MonthCount, PieItem, RingItem } from './figures'

interface GroupRow {
  statuses: readonly string[]
  namespace: string
  done: readonly string[]
}

const groupTable: Readonly<Record<string, GroupRow>> = {
  shipments: { statuses: orderStatuses.values, namespace: 'orders.status', done: ['delivered'] },
  bookings: { statuses: rentalStatuses.values, namespace: 'rental.status', done: ['completed'] },
  fleet: { statuses: fleetStatuses.values, namespace: 'fleet.status', done: ['approved'] },
  quotes: { statuses: quoteStatuses.values, namespace: 'quotes.status', done: ['awarded'] },
  solutions: { statuses: solutionStatuses.values, namespace: 'solutions.status', done: ['completed'] },
  vehicles: { statuses: vehicleApprovalStates.values, namespace: 'rental.approval', done: ['approved'] },
  vehicle_bookings: { statuses: rentalStatuses.values, namespace: 'rental.status', done: ['completed'] },
  my_quotes: { statuses: ['invited', 'quoted', 'awarded', 'not_awarded'], namespace: 'quotes.quoteStatus', done: ['awarded'] },
  accounts: { statuses: ['company', ...roles.values], namespace: 'roles', done: [] },
}

export interface MineAnswer {
  tiles?: Record<string, number>
  money?: { key: string; currency: string; amount: number | string }[]
  groups?: Record<string, Record<string, number>>
  months?: MonthCount[]
}

export interface Group {
  name: string
  label: string
  total: number
  done: number
  /** Every status of the group's list, zeros included. */
  items: BarItem[]
  counts: Record<string, number>
}

const count = (counts: Record<string, number>, status: string) => Number(counts[status] ?? 0) || 0

/**
 * The groups of the answer in its order. A group the client has no list for is
 * left out: without its statuses and their labels there is nothing to draw.
 */
export function groupsOf(answer: MineAnswer): Group[] {
  return Object.entries(answer.groups ?? {})
    .filter(([name]) => Object.hasOwn(groupTable, name))
    .map(([name, counts]) => {
      const row = groupTable[name]!
      return {
        name,
        label: `mine.groups.${name}`,
        total: Object.values(counts).reduce((sum: number, value) => sum + (Number(value) || 0), 0),
        done: row.done.reduce((sum, status) => sum + count(counts, status), 0),
        items: row.statuses.map((status) => ({ label: `${row.namespace}.${status}`, value: count(counts, status) })),
        counts,
      }
    })
}

export interface Title {
  key: string
  /** Catalogue key of the `{name}` placeholder's text. */
  name?: string
}

export interface MineCharts {
  trendTitle: string
  pie: { title: Title; items: PieItem[] } | null
  rings: RingItem[]
  bars: { title: string; items: BarItem[] }[]
}

export function mineCharts(answer: MineAnswer): MineCharts {
  const groups = groupsOf(answer)
  const serviceGroups = groups.filter((group) => group.name !== 'accounts')
  const has = (name: string) => groups.some((group) => group.name === name)
  return {
    trendTitle: has('accounts') ? 'mine.newAccounts' : 'mine.activity',
    pie: pieOf(serviceGroups, has('shipments') && has('bookings')),
    rings: serviceGroups.map((group) => ({ label: group.label, total: group.total, done: group.done })),
    bars: groups.map((group) => ({ title: group.label, items: group.items })),
  }
}

function pieOf(serviceGroups: Group[], byService: boolean): MineCharts['pie'] {
  const first = serviceGroups[0]
  if (!first) return null
  if (byService) {
    return {
      title: { key: 'mine.byService' },
      items: serviceGroups.slice(0, 5).map((group) => ({ label: group.label, value: group.total })),
    }
  }
  const title = { key: 'mine.split', name: first.label }
  if (first.name !== 'shipments') return { title, items: first.items }
  const cancelled = count(first.counts, 'cancelled')
  return {
    title,
    items: [
      { label: 'charts.done', value: first.done },
      { label: 'charts.open', value: first.total - first.done - cancelled },
      { label: 'charts.stopped', value: cancelled },
    ],
  }
}

import { describe, expect, it } from 'vitest'
import { groupsOf, mineCharts } from './mine'

describe('per-user groups', () => {
  it('totals, done and every status of the fixed list, zeros included', () => {
    const [shipments, accounts] = groupsOf({
      groups: {
        shipments: { delivered: 4, taken: 2, cancelled: 1 },
        accounts: { driver: 3, company: 1 },
      },
    })
    expect(shipments).toMatchObject({ name: 'shipments', label: 'mine.groups.shipments', total: 7, done: 4 })
    expect(shipments!.items).toEqual([
      { label: 'orders.status.pending_payment', value: 0 },
      { label: 'orders.status.available', value: 0 },
      { label: 'orders.status.taken', value: 2 },
      { label: 'orders.status.processing', value: 0 },
      { label: 'orders.status.shipped', value: 0 },
      { label: 'orders.status.delivered', value: 4 },
      { label: 'orders.status.cancelled', value: 1 },
    ])
    expect(accounts).toMatchObject({ total: 4, done: 0 })
    expect(accounts!.items.map((item) => item.label)).toEqual([
      'roles.company',
      'roles.admin',
      'roles.employee',
      'roles.organization',
      'roles.vehicle_partner',
      'roles.driver',
      'roles.supplier',
    ])
  })

  it('a missing done status counts 0; my quotes use their own list', () => {
    const [quotes] = groupsOf({ groups: { my_quotes: { invited: 2, quoted: 1 } } })
    expect(quotes).toMatchObject({ total: 3, done: 0 })
    expect(quotes!.items.map((item) => [item.label, item.value])).toEqual([
      ['quotes.quoteStatus.invited', 2],
      ['quotes.quoteStatus.quoted', 1],
      ['quotes.quoteStatus.awarded', 0],
      ['quotes.quoteStatus.not_awarded', 0],
    ])
  })

  it('leaves out a group it has no list for', () => {
    expect(groupsOf({ groups: { lockers: { full: 2 }, vehicles: { approved: 1 } } }).map((group) => group.name)).toEqual([
      'vehicles',
    ])
  })
})

describe('per-user charts', () => {
  it('admin: accounts give the new-accounts trend; shipments and bookings give the pie by service over the first five', () => {
    const charts = mineCharts({
      groups: {
        accounts: { driver: 2 },
        shipments: { delivered: 3, cancelled: 1 },
        bookings: { completed: 1, active: 1 },
        fleet: { approved: 1 },
        quotes: { awarded: 1, open: 1 },
        solutions: { completed: 2 },
        vehicles: { approved: 5 },
      },
    })
    expect(charts.trendTitle).toBe('mine.newAccounts')
    expect(charts.pie).toEqual({
      title: { key: 'mine.byService' },
      items: [
        { label: 'mine.groups.shipments', value: 4 },
        { label: 'mine.groups.bookings', value: 2 },
        { label: 'mine.groups.fleet', value: 1 },
        { label: 'mine.groups.quotes', value: 2 },
        { label: 'mine.groups.solutions', value: 2 },
      ],
    })
    // Rings over the service groups, accounts left out; bars for every group in answer order.
    expect(charts.rings.map((item) => [item.label, item.total, item.done])).toEqual([
      ['mine.groups.shipments', 4, 3],
      ['mine.groups.bookings', 2, 1],
      ['mine.groups.fleet', 1, 1],
      ['mine.groups.quotes', 2, 1],
      ['mine.groups.solutions', 2, 2],
      ['mine.groups.vehicles', 5, 5],
    ])
    expect(charts.bars.map((bar) => bar.title)).toEqual([
      'mine.groups.accounts',
      'mine.groups.shipments',
      'mine.groups.bookings',
      'mine.groups.fleet',
      'mine.groups.quotes',
      'mine.groups.solutions',
      'mine.groups.vehicles',
    ])
  })

  it('shipments first without bookings: completed, in progress and cancelled', () => {
    const charts = mineCharts({ groups: { shipments: { delivered: 5, taken: 2, available: 1, cancelled: 2 }, quotes: { open: 1 } } })
    expect(charts.trendTitle).toBe('mine.activity')
    expect(charts.pie).toEqual({
      title: { key: 'mine.split', name: 'mine.groups.shipments' },
      items: [
        { label: 'charts.done', value: 5 },
        { label: 'charts.open', value: 3 },
        { label: 'charts.stopped', value: 2 },
      ],
    })
  })

  it('another first group: its status items', () => {
    const charts = mineCharts({ groups: { vehicles: { under_review: 1, approved: 2 }, shipments: { delivered: 1 } } })
    expect(charts.pie).toEqual({
      title: { key: 'mine.split', name: 'mine.groups.vehicles' },
      items: [
        { label: 'rental.approval.under_review', value: 1 },
        { label: 'rental.approval.approved', value: 2 },
        { label: 'rental.approval.rejected', value: 0 },
      ],
    })
  })

  it('no service group: no pie and no rings, only the accounts bars', () => {
    const charts = mineCharts({ groups: { accounts: { admin: 1 } } })
    expect(charts.pie).toBeNull()
    expect(charts.rings).toEqual([])
    expect(charts.bars).toHaveLength(1)
    expect(mineCharts({}).pie).toBeNull()
  })
})

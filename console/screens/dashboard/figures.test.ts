import { describe, expect, it } from 'vitest'
import {
  moneyPies,
  monthWindows,
  onCircle,
  percent,
  pieSlices,
  pointAt,
  requestFigures,
  ring,
  scaleTop,
  tilesOf,
  type RequestRow,
} from './figures'

describe('tiles', () => {
  it('shows the known members present, zeros included, in table order with their links', () => {
    const tiles = tilesOf({ unread_messages: 3, payouts_due: 0, receipts_to_confirm: 2, somebody_new: 9, driver_reports: 1 }, 'ar')
    expect(tiles.map((tile) => [tile.member, tile.count, tile.label])).toEqual([
      ['receipts_to_confirm', 2, 'admin.receiptsToConfirm'],
      ['driver_reports', 1, 'admin.driverReports'],
      ['payouts_due', 0, 'admin.payoutsDue'],
      ['unread_messages', 3, 'admin.unreadMessages'],
    ])
    expect(tiles.map((tile) => tile.to)).toEqual([
      { name: 'admin-payments', params: { lang: 'ar' }, query: {} },
      { name: 'admin-orders', params: { lang: 'ar' }, query: { reports: '1' } },
      { name: 'admin-earnings', params: { lang: 'ar' }, query: {} },
      { name: 'admin-content', params: { lang: 'ar' }, query: { tab: 'messages' } },
    ])
  })

  it('every known member leads to its filtered list', () => {
    const all = {
      receipts_to_confirm: 1,
      orders_without_driver: 1,
      driver_reports: 1,
      vehicles_to_review: 1,
      new_fleet_requests: 1,
      new_quote_requests: 1,
      new_solution_requests: 1,
      payouts_due: 1,
      overdue_fleet_periods: 1,
      accounts_to_approve: 1,
      unread_messages: 1,
    }
    const links = tilesOf(all, 'en').map((tile) => tile.to as { name: string; query: object })
    expect(links.map((link) => [link.name, link.query])).toEqual([
      ['admin-payments', {}],
      ['admin-orders', { unclaimed: '1' }],
      ['admin-orders', { reports: '1' }],
      ['admin-vehicles', { approval: 'under_review' }],
      ['admin-fleet', { status: 'pending' }],
      ['admin-quotes', { status: 'submitted' }],
      ['admin-solutions', { status: 'submitted' }],
      ['admin-earnings', {}],
      ['admin-fleet', { overdue: '1' }],
      ['admin-users', { status: 'pending' }],
      ['admin-content', { tab: 'messages' }],
    ])
  })

  it('an empty answer makes no tile', () => {
    expect(tilesOf({}, 'en')).toEqual([])
  })
})

describe('six monthly windows in Khartoum', () => {
  const pairs = (now: string) => monthWindows(Date.parse(now)).map((window) => `${window.from}..${window.to}`)

  it.each([
    [
      '15 March: October of the year before up to today',
      '2027-03-15T09:00:00Z',
      ['2026-10-01..2026-10-31', '2026-11-01..2026-11-30', '2026-12-01..2026-12-31', '2027-01-01..2027-01-31', '2027-02-01..2027-02-28', '2027-03-01..2027-03-15'],
    ],
    [
      'a leap year has 29 February',
      '2028-03-15T09:00:00Z',
      ['2027-10-01..2027-10-31', '2027-11-01..2027-11-30', '2027-12-01..2027-12-31', '2028-01-01..2028-01-31', '2028-02-01..2028-02-29', '2028-03-01..2028-03-15'],
    ],
    [
      '23:30 UTC on 31 January is already 1 February in Khartoum',
      '2027-01-31T23:30:00Z',
      ['2026-09-01..2026-09-30', '2026-10-01..2026-10-31', '2026-11-01..2026-11-30', '2026-12-01..2026-12-31', '2027-01-01..2027-01-31', '2027-02-01..2027-02-01'],
    ],
    [
      '21:59 UTC on 31 January is still January',
      '2027-01-31T21:59:00Z',
      ['2026-08-01..2026-08-31', '2026-09-01..2026-09-30', '2026-10-01..2026-10-31', '2026-11-01..2026-11-30', '2026-12-01..2026-12-31', '2027-01-01..2027-01-31'],
    ],
    [
      'in January the month before is December of the year before',
      '2027-01-05T12:00:00Z',
      ['2026-08-01..2026-08-31', '2026-09-01..2026-09-30', '2026-10-01..2026-10-31', '2026-11-01..2026-11-30', '2026-12-01..2026-12-31', '2027-01-01..2027-01-05'],
    ],
  ])('%s', (_, now, expected) => {
    expect(pairs(now)).toEqual(expected)
  })
})

const windows = monthWindows(Date.parse('2027-03-15T09:00:00Z'))
const row = (service: string, status: string, count: number): RequestRow => ({ service, status, count })

describe('request charts', () => {
  it('sums months over every service and splits the rest by service and by standing', () => {
    const answers = [
      [row('delivery', 'delivered', 4), row('delivery', 'cancelled', 1), row('rental', 'completed', 2)],
      [],
      [row('fleet', 'rejected', 1), row('fleet', 'not_found', 2), row('fleet', 'approved', 1), row('quote', 'closed', 1)],
      // A service the client does not know counts in the month and as in progress only.
      [row('parcel_lockers', 'delivered', 5), row('solution', 'declined', 1)],
      [row('solution', 'completed', 3), row('quote', 'awarded', 2), row('rental', 'active', 1)],
      [row('delivery', 'taken', 2)],
    ]
    const figures = requestFigures(windows, answers)
    expect(figures.months).toEqual([
      { start: '2026-10-01', count: 7 },
      { start: '2026-11-01', count: 0 },
      { start: '2026-12-01', count: 5 },
      { start: '2027-01-01', count: 6 },
      { start: '2027-02-01', count: 6 },
      { start: '2027-03-01', count: 2 },
    ])
    expect(figures.byService.map((item) => [item.label, item.value])).toEqual([
      ['reports.services.delivery', 7],
      ['reports.services.rental', 3],
      ['reports.services.fleet', 4],
      ['reports.services.quote', 3],
      ['reports.services.solution', 4],
    ])
    expect(figures.completion.map((item) => [item.total, item.done])).toEqual([
      [7, 4],
      [3, 2],
      [4, 1],
      [3, 2],
      [4, 3],
    ])
    // 26 in all: 12 done, 6 stopped, the other 8 (5 of them of the unknown service) in progress.
    expect(figures.states).toEqual([
      { label: 'charts.done', count: 12, share: 46 },
      { label: 'charts.stopped', count: 6, share: 23 },
      { label: 'charts.open', count: 8, share: 31 },
    ])
  })

  it('no requests at all: scale 0 to 4, every ring "—", each standing 0 (0%)', () => {
    const figures = requestFigures(windows, [[], [], [], [], [], []])
    expect(scaleTop(figures.months.map((month) => month.count))).toBe(4)
    expect(figures.completion.map((item) => ring(item).centre)).toEqual(['—', '—', '—', '—', '—'])
    expect(figures.states.map((state) => [state.count, state.share])).toEqual([
      [0, 0],
      [0, 0],
      [0, 0],
    ])
  })
})

describe('money pies', () => {
  it('one pie per currency in order of first appearance, four services in fixed order, missing and negative as 0', () => {
    const pies = moneyPies([
      { currency: 'USD', service: 'rental', received: '120.50' },
      { currency: 'SDG', service: 'solution', received: 900 },
      { currency: 'SDG', service: 'delivery', received: '-40' },
      { currency: 'SDG', service: 'commission', received: 7 },
      { currency: 'SDG', service: 'fleet_period', received: '300' },
    ])
    expect(pies.map((pie) => [pie.currency, pie.items.map((item) => item.value)])).toEqual([
      ['USD', [0, 120.5, 0, 0]],
      ['SDG', [0, 0, 300, 900]],
    ])
    expect(pies[0]!.items.map((item) => item.label)).toEqual([
      'reports.services.delivery',
      'reports.services.rental',
      'reports.services.fleet_period',
      'reports.services.solution',
    ])
    // The legend shows what was received, as written.
    expect(pies[1]!.items.map((item) => item.received)).toEqual(['-40', 0, '300', 900])
  })

  it('a currency with nothing above 0 gets no pie', () => {
    expect(
      moneyPies([
        { currency: 'USD', service: 'delivery', received: 0 },
        { currency: 'USD', service: 'rental', received: '-5' },
      ]),
    ).toEqual([])
  })
})

describe('drawing numbers', () => {
  it.each([
    [[0, 0], 4],
    [[3], 4],
    [[4], 4],
    [[5, 1], 8],
    [[17, 2, 9], 20],
  ])('scale top of %j is %i', (counts, top) => {
    expect(scaleTop(counts)).toBe(top)
  })

  it('point i of n sits in the middle of its column at count ÷ top', () => {
    expect(pointAt(0, 6, 3, 12)).toEqual({ x: 0.5 / 6, y: 0.25 })
    expect(pointAt(5, 6, 12, 12)).toEqual({ x: 5.5 / 6, y: 1 })
  })

  it('pie slices leave out zero shares and keep the colour of their place in the list', () => {
    const slices = pieSlices([
      { label: 'a', value: 1 },
      { label: 'b', value: 0 },
      { label: 'c', value: 3 },
      { label: 'd', value: -2 },
    ])
    expect(slices.map((slice) => [slice.position, slice.share, slice.start, slice.end])).toEqual([
      [0, 25, 0, 0.25],
      [2, 75, 0.25, 1],
    ])
    expect(pieSlices([{ label: 'a', value: 0 }])).toEqual([])
  })

  it('slices run clockwise from the top', () => {
    const at = (turn: number) => onCircle(100, 50, turn).map((value) => Math.round(value))
    expect([at(0), at(0.25), at(0.5), at(0.75)]).toEqual([
      [100, 50],
      [150, 100],
      [100, 150],
      [50, 100],
    ])
  })

  it.each([
    [{ total: 3, done: 1 }, 33, '33%'],
    [{ total: 200, done: 1 }, 1, '1%'],
    [{ total: 8, done: 8 }, 100, '100%'],
    [{ total: 5, done: 0 }, 0, '0%'],
    [{ total: 0, done: 0 }, 0, '—'],
  ])('ring of %j', (item, value, centre) => {
    expect(ring({ label: 'x', ...item })).toEqual({ percent: value, centre })
  })

  it('shares round to the nearest whole number, 0 of nothing', () => {
    expect([percent(1, 8), percent(3, 8), percent(0, 0)]).toEqual([13, 38, 0])
  })
})

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { i18n } from '@/i18n'
import { answer, Blank, calls, freshScreenEachTest, type Handler, mountRoutes } from '@/core/testing'
import Dashboard from './Dashboard.vue'

freshScreenEachTest()

const targets = ['admin-payments', 'admin-orders', 'admin-vehicles', 'admin-fleet', 'admin-quotes', 'admin-solutions', 'admin-earnings', 'admin-users', 'admin-content']
const routes = [
  { path: '/:lang/admin', name: 'admin', component: Dashboard },
  ...targets.map((name) => ({ path: `/:lang/admin/${name}`, name, component: Blank })),
]

// 15 March 2027 in Khartoum: the windows run from October 2026.
const requestRows: Record<string, object[]> = {
  '2026-10-01': [
    { service: 'delivery', status: 'delivered', count: 6 },
    { service: 'rental', status: 'cancelled', count: 2 },
  ],
  '2027-01-01': [{ service: 'lockers', status: 'open', count: 1 }],
  '2027-03-01': [{ service: 'quote', status: 'awarded', count: 3 }],
}
const revenueRows = [
  { currency: 'SDG', service: 'delivery', received: '1500.5' },
  { currency: 'SDG', service: 'solution', received: 500 },
  { currency: 'USD', service: 'rental', received: '-20' },
]

interface Fixture {
  counts?: () => Response
  revenue?: () => Response | Promise<Response>
  mine?: object
}

function server({ counts, revenue, mine }: Fixture = {}): Handler {
  return (request) => {
    if (request.path === '/dashboard') return counts?.() ?? answer(200, { data: { receipts_to_confirm: 2 } })
    if (request.path.startsWith('/reports/requests')) {
      const from = new URLSearchParams(request.path.split('?')[1]).get('from')!
      return answer(200, { data: { columns: [], rows: requestRows[from] ?? [] } })
    }
    if (request.path.startsWith('/reports/revenue')) return revenue?.() ?? answer(200, { data: { columns: [], rows: revenueRows } })
    if (request.path === '/me/dashboard') return answer(200, { data: mine ?? {} })
    return answer(404, { error: { code: 'NOT_FOUND', message: 'Not found' } })
  }
}

const failure = () => answer(500, { error: { code: 'SERVER', message: 'Something went wrong' } })
// The texts of an element's children, one blank between them, as a reader hears them.
const squeeze = (found: { element: Element }) =>
  [...found.element.children]
    .map((child) => (child.textContent ?? '').replace(/\s+/g, ' ').trim())
    .filter(Boolean)
    .join(' ')

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval'], now: new Date('2027-03-15T09:00:00Z') })
})
afterEach(() => {
  vi.useRealTimers()
})

describe('work tiles', () => {
  it('known members in table order, zero shown, each a link with its filter and language', async () => {
    i18n.global.locale.value = 'ar'
    const { wrapper } = await mountRoutes(
      routes,
      '/ar/admin',
      server({ counts: () => answer(200, { data: { unread_messages: 4, orders_without_driver: 0, receipts_to_confirm: 2, unknown_work: 7 } }) }),
    )
    const tiles = wrapper.findAll('.tile')
    expect(tiles.map((tile) => [tile.find('.tile__count').text(), tile.attributes('href')])).toEqual([
      ['2', '/ar/admin/admin-payments'],
      ['0', '/ar/admin/admin-orders?unclaimed=1'],
      ['4', '/ar/admin/admin-content?tab=messages'],
    ])
    expect(tiles[2]!.find('.tile__label').text()).toBe('رسائل غير مقروءة')
  })

  it('an empty answer: no tile and no error', async () => {
    const { wrapper } = await mountRoutes(routes, '/en/admin', server({ counts: () => answer(200, { data: {} }) }))
    expect(wrapper.findAll('.tile')).toHaveLength(0)
    expect(wrapper.find('.tiles-block [role=alert]').exists()).toBe(false)
    expect(wrapper.find('.tiles-block').text()).toBe('')
  })

  it('asks again every minute, keeps the last counts under an error with Refresh, and stops once left', async () => {
    let next: () => Response = () => answer(200, { data: { payouts_due: 3 } })
    const { wrapper, router, sent } = await mountRoutes(routes, '/en/admin', server({ counts: () => next() }))
    const asked = () => calls(sent).filter((call) => call === 'GET /dashboard').length
    expect(wrapper.find('.tile__count').text()).toBe('3')

    next = failure
    vi.advanceTimersByTime(60_000)
    await flushPromises()
    expect(asked()).toBe(2)
    expect(wrapper.find('.tiles-block [role=alert]').text()).toContain('Something went wrong')
    expect(wrapper.find('.tile__count').text()).toBe('3')

    next = () => answer(200, { data: { payouts_due: 5, driver_reports: 1 } })
    await wrapper.find('.tiles-block [role=alert] button').trigger('click')
    await flushPromises()
    expect(asked()).toBe(3)
    expect(wrapper.find('.tiles-block [role=alert]').exists()).toBe(false)
    expect(wrapper.findAll('.tile__count').map((count) => count.text())).toEqual(['1', '5'])

    await router.push('/en/admin/admin-users')
    await flushPromises()
    vi.advanceTimersByTime(180_000)
    await flushPromises()
    expect(asked()).toBe(3)
  })

  it('"Loading…" until the first answer', async () => {
    let release!: (response: Response) => void
    const pending = new Promise<Response>((resolve) => (release = resolve))
    const { wrapper } = await mountRoutes(routes, '/en/admin', (request) =>
      request.path === '/dashboard' ? pending : server()(request),
    )
    expect(wrapper.find('.tiles-block').text()).toBe('Loading…')
    release(answer(200, { data: { payouts_due: 1 } }))
    await flushPromises()
    expect(wrapper.find('.tiles-block').text()).not.toContain('Loading…')
  })
})

describe('charts block', () => {
  it('asks the six month windows and the whole span at once and draws every chart', async () => {
    const { wrapper, sent } = await mountRoutes(routes, '/en/admin', server())
    expect(calls(sent).filter((call) => call.includes('/reports/')).sort()).toEqual([
      'GET /reports/requests?from=2026-10-01&to=2026-10-31',
      'GET /reports/requests?from=2026-11-01&to=2026-11-30',
      'GET /reports/requests?from=2026-12-01&to=2026-12-31',
      'GET /reports/requests?from=2027-01-01&to=2027-01-31',
      'GET /reports/requests?from=2027-02-01&to=2027-02-28',
      'GET /reports/requests?from=2027-03-01&to=2027-03-15',
      'GET /reports/revenue?from=2026-10-01&to=2027-03-15',
    ])
    const charts = wrapper.findAll('.activity .chart')
    expect(charts.map((chart) => chart.find('.chart__title').text())).toEqual([
      'New requests per month',
      'Requests by service, last 6 months',
      'Completed share, last 6 months',
      'Where requests stand, last 6 months',
      'Money received, last 6 months (SDG)',
    ])
    const [trend, bars, rings, states, pie] = charts
    expect(trend!.findAll('tbody tr').map((row) => [row.find('th').text(), row.find('td').text()])).toEqual([
      ['October 2026', '8'],
      ['November 2026', '0'],
      ['December 2026', '0'],
      ['January 2027', '1'],
      ['February 2027', '0'],
      ['March 2027', '3'],
    ])
    expect(bars!.findAll('.bars__row').map((row) => squeeze(row))).toEqual([
      'Cargo delivery 6',
      'Vehicle rental 2',
      'Corporate fleet 0',
      'Procurement 3',
      'End-to-end 0',
    ])
    expect(rings!.findAll('.rings__item').map((item) => [item.find('.rings__centre').text(), item.attributes('title')])).toEqual([
      ['100%', 'Cargo delivery: 6/6'],
      ['0%', 'Vehicle rental: 0/2'],
      ['—', 'Corporate fleet: 0/0'],
      ['100%', 'Procurement: 3/3'],
      ['—', 'End-to-end: 0/0'],
    ])
    // The arc is drawn only above 0%.
    expect(rings!.findAll('.rings__arc')).toHaveLength(2)
    expect(states!.findAll('.states__row').map((row) => squeeze(row))).toEqual([
      'Completed 9 (75%)',
      'Cancelled or closed 2 (17%)',
      'In progress 1 (8%)',
    ])
    expect(pie!.findAll('.pie__legend li').map((item) => squeeze(item))).toEqual([
      'Cargo delivery 1,500.5 SDG (75%)',
      'End-to-end 500 SDG (25%)',
    ])
  })

  it('no revenue above 0 in any currency: one pie that reads "Nothing here yet."', async () => {
    const { wrapper } = await mountRoutes(
      routes,
      '/en/admin',
      server({ revenue: () => answer(200, { data: { columns: [], rows: [{ currency: 'USD', service: 'rental', received: 0 }] } }) }),
    )
    const pie = wrapper.findAll('.activity .chart').at(-1)!
    expect(pie.find('.chart__title').text()).toBe('Money received, last 6 months')
    expect(pie.find('.pie__empty').text()).toBe('Nothing here yet.')
  })

  it('one failed answer of seven: only the notice; Refresh asks all seven again', async () => {
    let revenue: () => Response | Promise<Response> = failure
    const { wrapper, sent } = await mountRoutes(routes, '/en/admin', server({ revenue: () => revenue() }))
    expect(wrapper.findAll('.activity .chart')).toHaveLength(0)
    expect(wrapper.find('.activity [role=alert]').text()).toContain('Something went wrong')
    let release!: () => void
    const held = new Promise<void>((resolve) => (release = resolve))
    revenue = () => held.then(() => answer(200, { data: { columns: [], rows: [] } }))
    const retry = wrapper.find('.activity [role=alert] button')
    await retry.trigger('click')
    // While the seven run again the button rests.
    expect(retry.attributes('disabled')).toBeDefined()
    release()
    await flushPromises()
    expect(calls(sent).filter((call) => call.includes('/reports/'))).toHaveLength(14)
    expect(wrapper.findAll('.activity .chart')).toHaveLength(5)
    // Charts are not asked again by the minute's refresh.
    vi.advanceTimersByTime(60_000)
    await flushPromises()
    expect(calls(sent).filter((call) => call.includes('/reports/'))).toHaveLength(14)
  })
})

describe('accounts and money', () => {
  const mine = {
    tiles: { products: 4 },
    money: [{ key: 'commission', currency: 'USD', amount: '12.5' }],
    groups: { accounts: { driver: 2, admin: 1 }, shipments: { delivered: 1 }, bookings: { active: 2 } },
    months: [
      { start: '2027-02-01', count: 1 },
      { start: '2027-03-01', count: 2 },
    ],
  }

  it('for an admin, below the charts: cards, then charts by the answer', async () => {
    const { wrapper } = await mountRoutes(routes, '/en/admin', server({ mine }))
    const block = wrapper.find('.dashboard__mine')
    expect(block.find('h2').text()).toBe('Accounts and money')
    expect(block.findAll('.mine__card').map((card) => [card.find('.mine__figure').text(), card.find('.mine__label').text()])).toEqual([
      ['4', 'Products listed'],
      ['12.5 USD', 'Commission earned'],
    ])
    expect(block.findAll('.chart__title').map((title) => title.text())).toEqual([
      'New accounts per month',
      'Requests by service',
      'Completed share',
      'Accounts by type',
      'Shipments',
      'Bookings',
    ])
    expect(block.find('.chart__title').element.tagName).toBe('H3')
  })

  it('for an employee it is absent and never asked for', async () => {
    const { wrapper, sent } = await mountRoutes(routes, '/en/admin', server({ mine }), 'employee')
    expect(wrapper.find('.dashboard__mine').exists()).toBe(false)
    expect(calls(sent)).not.toContain('GET /me/dashboard')
    expect(wrapper.findAll('.activity .chart')).toHaveLength(5)
  })
})

import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { i18n } from '@/i18n'
import { hooks } from '@/core/hooks'
import { currentUser } from '@/core/session'
import { answer, fakeServer, freshScreenEachTest, user, type Handler, type SentRequest } from '@/core/testing'
import Reports from './Reports.vue'
import { cellText, monthSoFar } from './reports'

freshScreenEachTest('en')
afterEach(() => vi.useRealTimers())

const requests = {
  columns: ['service', 'status', 'count'],
  rows: [
    { service: 'rental', status: 'active', count: 3 },
    { service: 'delivery', status: 'delivered', count: 12 },
  ],
}
const revenue = {
  columns: ['service', 'currency', 'received', 'refunded', 'net'],
  rows: [{ service: 'rental', currency: 'USD', received: 1500, refunded: 0, net: 1500 }],
}

const reportAnswer: Handler = (request) =>
  request.path.startsWith('/reports/revenue') ? answer(200, { data: revenue }) : answer(200, { data: requests })

async function reportsScreen(handler: Handler = reportAnswer) {
  const sent = fakeServer(handler)
  const wrapper = mount(Reports, { global: { plugins: [i18n] } })
  await flushPromises()
  return { wrapper, sent }
}

const paths = (sent: SentRequest[]) => sent.map((request) => request.path)
const cells = (wrapper: Awaited<ReturnType<typeof reportsScreen>>['wrapper']) =>
  wrapper.findAll('tbody tr').map((row) => row.findAll('td').map((cell) => cell.text()))

// Noon in Khartoum on the given day.
function today(date: string) {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date(`${date}T10:00:00Z`))
}

describe('reports screen: range and loading', () => {
  it.each([
    ['2026-12-15', '2026-12-01'],
    // On the 1st the range is that single day.
    ['2026-12-01', '2026-12-01'],
  ])('on %s it opens the requests report from %s', async (date, from) => {
    today(date)
    const { wrapper, sent } = await reportsScreen()
    expect(paths(sent)).toEqual([`/reports/requests?from=${from}&to=${date}`])
    const shown = (iso: string) => iso.split('-').reverse().join('/')
    expect((wrapper.get('input[name=from]').element as HTMLInputElement).value).toBe(shown(from))
    expect((wrapper.get('input[name=to]').element as HTMLInputElement).value).toBe(shown(date))
  })

  it('Khartoum has passed midnight while UTC has not: today is already the next month', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date('2026-11-30T23:30:00Z'))
    const { sent } = await reportsScreen()
    expect(paths(sent)).toEqual(['/reports/requests?from=2026-12-01&to=2026-12-01'])
  })

  it('owed disables both dates, tells why, and still sends both', async () => {
    today('2026-12-15')
    currentUser.value = user('U1', 'admin')
    const { wrapper, sent } = await reportsScreen()
    expect(wrapper.text()).not.toContain(i18n.global.t('reports.owedNote'))
    await wrapper.get('select[name=report]').setValue('owed')
    await flushPromises()
    expect(paths(sent).at(-1)).toBe('/reports/owed?from=2026-12-01&to=2026-12-15')
    expect(wrapper.get('input[name=from]').attributes('disabled')).toBeDefined()
    expect(wrapper.get('input[name=to]').attributes('disabled')).toBeDefined()
    expect(wrapper.text()).toContain(i18n.global.t('reports.owedNote'))

    await wrapper.get('select[name=report]').setValue('revenue')
    await flushPromises()
    expect(wrapper.get('input[name=from]').attributes('disabled')).toBeUndefined()
  })

  // What payees are owed is the admins' business; the server refuses it to employees.
  it.each([
    ['admin', ['requests', 'revenue', 'commission', 'owed']],
    ['employee', ['requests', 'revenue', 'commission']],
  ])('a signed-in %s chooses from %j', async (role, names) => {
    currentUser.value = user('U1', role)
    const { wrapper } = await reportsScreen()
    const options = wrapper.findAll('select[name=report] option').map((option) => option.attributes('value'))
    expect(options).toEqual(names)
  })

  it('changing From then To loads twice, each time clearing the table first', async () => {
    today('2026-12-15')
    const held: (() => void)[] = []
    const { wrapper, sent } = await reportsScreen((request) =>
      request.path.includes('from=2026-12-01&to=2026-12-15')
        ? answer(200, { data: requests })
        : new Promise((resolve) => held.push(() => resolve(answer(200, { data: requests })))),
    )
    expect(wrapper.find('table').exists()).toBe(true)

    await wrapper.get('input[name=from]').setValue('01/11/2026')
    expect(wrapper.find('table').exists()).toBe(false)
    held.shift()!()
    await flushPromises()
    expect(cells(wrapper)).toHaveLength(2)

    await wrapper.get('input[name=to]').setValue('30/11/2026')
    expect(wrapper.find('table').exists()).toBe(false)
    held.shift()!()
    await flushPromises()
    expect(paths(sent)).toEqual([
      '/reports/requests?from=2026-12-01&to=2026-12-15',
      '/reports/requests?from=2026-11-01&to=2026-12-15',
      '/reports/requests?from=2026-11-01&to=2026-11-30',
    ])
    expect(cells(wrapper)).toHaveLength(2)
  })

  it('a report overtaken by a later choice is not shown', async () => {
    let releaseSlow: () => void = () => undefined
    const { wrapper } = await reportsScreen((request) =>
      request.path.startsWith('/reports/requests') && request.path.includes('from=2020')
        ? new Promise((resolve) => (releaseSlow = () => resolve(answer(200, { data: requests }))))
        : reportAnswer(request),
    )
    await wrapper.get('input[name=from]').setValue('01/01/2020')
    await wrapper.get('select[name=report]').setValue('revenue')
    await flushPromises()
    releaseSlow()
    await flushPromises()
    expect(wrapper.findAll('th').map((cell) => cell.text())).toEqual(['Service', 'Currency', 'Received', 'Refunded', 'Net'])
  })
})

describe('reports screen: table', () => {
  it('labels the columns and formats each cell by its column', async () => {
    const { wrapper } = await reportsScreen()
    expect(wrapper.findAll('th').map((cell) => cell.text())).toEqual(['Service', 'Status', 'Count'])
    expect(cells(wrapper)).toEqual([
      ['Vehicle rental', 'In use', '3'],
      ['Cargo delivery', 'Delivered', '12'],
    ])
  })

  it('shows money in the row currency', async () => {
    const { wrapper } = await reportsScreen()
    await wrapper.get('select[name=report]').setValue('revenue')
    await flushPromises()
    expect(cells(wrapper)).toEqual([['Vehicle rental', 'USD', '1,500 USD', '0 USD', '1,500 USD']])
  })

  it('no rows read the empty text across every column', async () => {
    const { wrapper } = await reportsScreen(() => answer(200, { data: { columns: requests.columns, rows: [] } }))
    const cell = wrapper.get('tbody td')
    expect(cell.text()).toBe(i18n.global.t('admin.empty'))
    expect(cell.attributes('colspan')).toBe('3')
  })
})

describe('report cells', () => {
  it.each([
    ['status', { service: 'rental', status: 'active' }, 'In use'],
    ['status', { service: 'quote', status: 'awarded' }, 'Awarded'],
    // No catalogue text for the status, or a service without a namespace: the value as sent.
    ['status', { service: 'rental', status: 'lost_at_sea' }, 'lost_at_sea'],
    ['status', { service: 'fleet_period', status: 'approved' }, 'approved'],
    ['service', { service: 'fleet_period' }, 'Corporate fleet'],
    ['service', { service: 'teleport' }, 'teleport'],
    ['role', { role: 'vehicle_partner' }, 'Vehicle partner'],
    ['amount', { amount: '2500.5', currency: 'SDG' }, '2,500.5 SDG'],
    ['received', { received: 1500, currency: 'USD' }, '1,500 USD'],
    ['commission', { commission: 0, currency: 'USD' }, '0 USD'],
    ['phone', { phone: '+249912000111' }, '+249912000111'],
    ['count', { count: null }, ''],
  ])('%s of %j reads %s', (column, row, text) => {
    expect(cellText(column, row)).toBe(text)
  })

  it('labels in Arabic, and a status the Arabic catalogue lacks stays raw rather than borrowing English', () => {
    i18n.global.locale.value = 'ar'
    expect(cellText('status', { service: 'rental', status: 'active' })).toBe(i18n.global.t('rental.status.active'))
    expect(cellText('status', { service: 'rental', status: 'active' })).not.toBe('In use')
    expect(cellText('status', { service: 'delivery', status: 'mystery' })).toBe('mystery')
  })

  it.each([
    ['2024-03-15', { from: '2024-03-01', to: '2024-03-15' }],
    ['2024-03-01', { from: '2024-03-01', to: '2024-03-01' }],
  ])('month so far on %s', (date, range) => {
    expect(monthSoFar(date)).toEqual(range)
  })
})

describe('reports screen: download and errors', () => {
  it('saves the report as CSV under its dated name', async () => {
    today('2024-03-15')
    const saveFile = vi.fn(async () => undefined)
    hooks.saveFile = saveFile
    const { wrapper, sent } = await reportsScreen((request) =>
      request.path.includes('format=csv') ? new Response('\uFEFFservice\r\n', { status: 200 }) : reportAnswer(request),
    )
    await wrapper.get('select[name=report]').setValue('commission')
    await flushPromises()
    await wrapper.get('.reports__download').trigger('click')
    await flushPromises()
    expect(paths(sent).at(-1)).toBe('/reports/commission?from=2024-03-01&to=2024-03-15&format=csv')
    expect(saveFile).toHaveBeenCalledWith('dunvelo-commission-2024-03-01-2024-03-15.csv', expect.any(Uint8Array))
  })

  it('the button rests while a download runs', async () => {
    let finish: () => void = () => undefined
    hooks.saveFile = () => new Promise<void>((resolve) => (finish = resolve))
    const { wrapper } = await reportsScreen((request) =>
      request.path.includes('format=csv') ? new Response('x', { status: 200 }) : reportAnswer(request),
    )
    const button = wrapper.get('.reports__download')
    await button.trigger('click')
    await flushPromises()
    expect(button.attributes('disabled')).toBeDefined()
    finish()
    await flushPromises()
    expect(button.attributes('disabled')).toBeUndefined()
  })

  it.each([
    ['only the load failed', true, false, 'load'],
    ['only the download failed', false, true, 'download'],
    ['both failed: the load is shown', true, true, 'load'],
  ])('%s', async (_, loadFails, downloadFails, shown) => {
    hooks.saveFile = async () => undefined
    let failLoads = false
    const { wrapper } = await reportsScreen((request) => {
      if (request.path.includes('format=csv')) return downloadFails ? new Response('', { status: 500 }) : new Response('x')
      if (failLoads) return answer(422, { error: { code: 'VALIDATION', message: 'From is after To', fields: {} } })
      return reportAnswer(request)
    })
    await wrapper.get('.reports__download').trigger('click')
    await flushPromises()
    failLoads = loadFails
    await wrapper.get('input[name=from]').setValue('01/01/2030')
    await flushPromises()
    const texts = { load: 'From is after To', download: i18n.global.t('errors.server') }
    expect(wrapper.get('.form-error').text()).toBe(texts[shown as 'load' | 'download'])
    // The table stays empty after a failed load.
    expect(wrapper.find('table').exists()).toBe(!loadFails)
  })
})

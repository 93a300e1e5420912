import { describe, expect, it } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { answer, freshScreenEachTest, type SentRequest, t } from '@/core/testing'
import { fleetRow, mountFleet } from './testing'

freshScreenEachTest()

const rows = [
  fleetRow({ overdue_periods: 2, status: 'approved', quoted_total: '1234.5', currency: 'USD' }),
  fleetRow({ id: 'F2', number: 2002, overdue_periods: 0, vehicle_count: 1, vehicle_type: 'minibus', location: 'Kassala' }),
]

function server(data: object[] = rows, meta = { total: 45, per_page: 20 }) {
  return () => answer(200, { data, meta })
}

const paths = (sent: SentRequest[]) => sent.map((request) => request.path)
/** Each card as the texts of its parts: number, chips and total, then the two lines. */
const cards = (wrapper: VueWrapper) =>
  wrapper.findAll('.fleet-row').map((card) => [
    ...card.findAll('.record-card__top > *').map((part) => part.text()),
    ...card.findAll(':scope > span:not(.record-card__top)').map((line) => line.text().replace(/\s+/g, ' ')),
  ])

describe('fleet request list', () => {
  it('staff: a late-payment chip with its count only when there are late periods, the total when offered', async () => {
    const { wrapper, sent } = await mountFleet('/en/admin/fleet', server())
    expect(paths(sent)).toEqual(['/fleet-requests?page=1'])
    expect(cards(wrapper)).toEqual([
      ['#2001', 'Approved', 'Late payments: 2', '1,234.5 USD', '4 × Pickup · Port Sudan', 'Nile Traders · 31/01/2027 — 30/04/2027'],
      ['#2002', 'New', '1 × Minibus · Kassala', 'Nile Traders · 31/01/2027 — 30/04/2027'],
    ])
    expect(wrapper.find('.fleet-row').attributes('href')).toBe('/en/admin/fleet/F1')
    expect(wrapper.find('a.button').attributes('href')).toBe('/en/admin/fleet/new')
  })

  it('an organization: no client name, its own routes', async () => {
    const { wrapper } = await mountFleet('/en/fleet', server([fleetRow({ organization: undefined })]), 'organization')
    expect(cards(wrapper)[0]!.at(-1)).toBe('31/01/2027 — 30/04/2027')
    expect(wrapper.find('.fleet-row').attributes('href')).toBe('/en/fleet/F1')
    expect(wrapper.find('a.button').attributes('href')).toBe('/en/fleet/new')
  })

  it('the late-payment filter from the dashboard stays with every status and page change', async () => {
    const { wrapper, sent } = await mountFleet('/en/admin/fleet?overdue=1&status=approved', server())
    expect((wrapper.find('select').element as HTMLSelectElement).value).toBe('approved')
    await wrapper.findAll('.pager button')[1]!.trigger('click')
    await flushPromises()
    await wrapper.find('select').setValue('found')
    await flushPromises()
    await wrapper.find('select').setValue('')
    await flushPromises()
    expect(paths(sent)).toEqual([
      '/fleet-requests?page=1&status=approved&overdue=1',
      '/fleet-requests?page=2&status=approved&overdue=1',
      '/fleet-requests?page=1&status=found&overdue=1',
      '/fleet-requests?page=1&overdue=1',
    ])
  })

  it('the route dropping `overdue` goes back to page 1 without it, a new `status` is followed; an unknown status is not sent', async () => {
    const { wrapper, router, sent } = await mountFleet('/en/admin/fleet?overdue=1&status=lost', server())
    expect((wrapper.find('select').element as HTMLSelectElement).value).toBe('')
    await wrapper.findAll('.pager button')[1]!.trigger('click')
    await flushPromises()
    await router.push('/en/admin/fleet')
    await flushPromises()
    // A dashboard tile opening the list while it is shown sets its filter.
    await router.push('/en/admin/fleet?status=pending')
    await flushPromises()
    expect((wrapper.find('select').element as HTMLSelectElement).value).toBe('pending')
    expect(paths(sent)).toEqual([
      '/fleet-requests?page=1&overdue=1',
      '/fleet-requests?page=2&overdue=1',
      '/fleet-requests?page=1',
      '/fleet-requests?page=1&status=pending',
    ])
  })

  it('an empty page says so; a failed load keeps the last rows under its message', async () => {
    let fail = false
    const { wrapper } = await mountFleet('/en/admin/fleet', () =>
      fail ? answer(500, { error: { code: 'SERVER', message: 'Broken' } }) : answer(200, { data: rows, meta: { total: 2, per_page: 20 } }),
    )
    fail = true
    await wrapper.find('select').setValue('found')
    await flushPromises()
    expect(wrapper.find('.form-error').text()).toBe('Broken')
    expect(wrapper.findAll('.fleet-row')).toHaveLength(2)

    const empty = await mountFleet('/en/admin/fleet', server([], { total: 0, per_page: 20 }))
    expect(empty.wrapper.find('.card-list__none').text()).toBe(t('fleet.none'))
  })
})

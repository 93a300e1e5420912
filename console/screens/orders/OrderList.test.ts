import { describe, expect, it } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { answer, freshScreenEachTest, t } from '@/core/testing'
import OrderList from './OrderList.vue'
import { mountScreen } from './testing'

freshScreenEachTest()

function row(id: string, extra: object = {}) {
  return {
    id,
    number: 1000 + Number(id),
    status: 'available',
    fee: '2500',
    pickup: { address: 'Bahri' },
    dropoff: { address: 'Omdurman' },
    organization: { name: 'Nile Traders' },
    category: 'car',
    weight_kg: 12,
    created_at: '2025-03-07T10:00:00Z',
    ...extra,
  }
}

function page(rows: object[], total = rows.length, perPage = 20) {
  return answer(200, { data: rows, meta: { total, per_page: perPage } })
}

describe('order list', () => {
  it('from the reports tile: the key stays with a status choice, which goes back to page 1', async () => {
    const { wrapper, sent } = await mountScreen(OrderList, '/en/admin/orders?reports=1', () =>
      page([row('1')], 45),
    )
    await wrapper.findAll('.pager button')[1]!.trigger('click')
    await flushPromises()
    await wrapper.find('select').setValue('taken')
    await flushPromises()
    expect(sent.map((request) => request.path)).toEqual([
      '/delivery-orders?page=1&reports=1',
      '/delivery-orders?page=2&reports=1',
      '/delivery-orders?page=1&status=taken&reports=1',
    ])
  })

  it('typing alone loads nothing; Enter does, from page 1; another tile reloads', async () => {
    const { wrapper, router, sent } = await mountScreen(OrderList, '/en/admin/orders', () => page([row('1')]))
    const search = wrapper.find('input[type=search]')
    await search.setValue('0912')
    await flushPromises()
    expect(sent).toHaveLength(1)
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    await router.push('/en/admin/orders?unclaimed=1')
    await flushPromises()
    expect(sent.map((request) => request.path)).toEqual([
      '/delivery-orders?page=1',
      '/delivery-orders?page=1&q=0912',
      '/delivery-orders?page=1&q=0912&unclaimed=1',
    ])
  })

  it('rows: number, status, report chip, amount or "included", the route and the facts', async () => {
    const { wrapper } = await mountScreen(OrderList, '/en/admin/orders', () =>
      page([row('1', { driver_report: 'Flat tyre' }), row('2', { fee: null, earns: null, driver_report: '' })]),
    )
    const [first, second] = wrapper.findAll('.order-row')
    expect(first!.attributes('href')).toBe('/en/admin/orders/1')
    expect(first!.text()).toContain('#1001')
    expect(first!.text()).toContain(t('orders.status.available'))
    expect(first!.text()).toContain(t('orders.driverReport'))
    expect(first!.find('.order-row__amount').text()).toBe('2,500 SDG')
    expect(first!.find('.record-card__line').text()).toBe('Pickup: Bahri · Drop-off: Omdurman')
    expect(first!.find('.record-card__facts').text()).toMatch(/^Nile Traders · Car · 12 kg · 07\/03\/2025/)
    expect(second!.text()).not.toContain(t('orders.driverReport'))
    expect(second!.find('.order-row__amount').text()).toBe(t('solutions.included'))
    // One page: no pager and no total.
    expect(wrapper.find('.pager').exists()).toBe(false)
    expect(wrapper.text()).not.toContain(t('admin.total'))
  })

  it('an empty page says so; a failed load keeps the rows shown', async () => {
    let fail = false
    const { wrapper } = await mountScreen(OrderList, '/en/admin/orders', () =>
      fail ? 'offline' : page([row('1')], 21),
    )
    expect(wrapper.text()).toContain(`${t('admin.total')}: 21`)
    fail = true
    await wrapper.find('select').setValue('taken')
    await flushPromises()
    expect(wrapper.find('[role=alert]').text()).toBe(t('errors.offline'))
    expect(wrapper.findAll('.order-row')).toHaveLength(1)

    const empty = await mountScreen(OrderList, '/en/admin/orders', () => page([]))
    expect(empty.wrapper.text()).toContain(t('orders.none'))
  })
})

import { describe, expect, it } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { answer, freshScreenEachTest, resetCore } from '@/core/testing'
import VehicleList from './VehicleList.vue'
import { mountVehicles, row } from './testing'

freshScreenEachTest()

const page = (rows: object[], total = rows.length) => () => answer(200, { data: rows, meta: { total, per_page: 20 } })
const rows = [
  row('1', { type: 'hilux_4x4', approval: 'approved', service_status: 'paused' }),
  row('2', { company_owned: true, owner: undefined, approval: 'rejected' }),
]

describe('vehicle list', () => {
  it('starts from the dashboard filter; the select and Enter reload from page 1, typing alone does not', async () => {
    const { wrapper, sent } = await mountVehicles(VehicleList, '/en/admin/vehicles?approval=under_review', page(rows, 45))
    const select = wrapper.find('select')
    expect((select.element as HTMLSelectElement).value).toBe('under_review')
    expect(select.findAll('option').map((option) => option.text())).toEqual([
      'All statuses',
      'Under review',
      'Approved',
      'Rejected',
    ])
    await wrapper.findAll('.pager button')[1]!.trigger('click')
    await flushPromises()
    await wrapper.find('input[type=search]').setValue('krt 1')
    await flushPromises()
    await select.setValue('approved')
    await flushPromises()
    await wrapper.find('input[type=search]').setValue('krt 2')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(sent.map((request) => request.path)).toEqual([
      '/vehicles?page=1&approval=under_review',
      '/vehicles?page=2&approval=under_review',
      '/vehicles?page=1&q=krt+1&approval=approved',
      '/vehicles?page=1&q=krt+2&approval=approved',
    ])
  })

  it('staff see type, plate left to right, chips, city and owner or the brand; cards open the vehicle', async () => {
    const { wrapper } = await mountVehicles(VehicleList, '/en/admin/vehicles', page(rows))
    expect(wrapper.find('h1').text()).toBe('Vehicles')
    const cards = wrapper.findAll('.vehicle-row')
    expect(cards.map((card) => card.find('.record-card__top').text())).toEqual([
      'Hilux 4x4KRT 1ApprovedNot offered',
      'Saloon carKRT 2Rejected',
    ])
    expect(cards[0]!.find('bdi[dir=ltr]').text()).toBe('KRT 1')
    expect(cards.map((card) => card.find('.record-card__facts').text())).toEqual([
      'Khartoum · Nile Traders',
      'Khartoum · Dunvelo',
    ])
    expect(cards[0]!.attributes('href')).toBe('/en/admin/vehicles/1')
    expect(wrapper.find('a.button').attributes('href')).toBe('/en/admin/vehicles/new')
    expect(wrapper.find('.pager').exists()).toBe(false)
  })

  it('an owner sees its own heading and links, the Arabic city and no owner', async () => {
    resetCore('ar')
    const { wrapper } = await mountVehicles(VehicleList, '/ar/my-vehicles', page(rows), 'vehicle_partner')
    expect(wrapper.find('h1').text()).toBe('مركباتي')
    expect(wrapper.find('.record-card__facts').text()).toBe('الخرطوم')
    expect(wrapper.find('.vehicle-row').attributes('href')).toBe('/ar/my-vehicles/1')
    expect(wrapper.find('a.button').attributes('href')).toBe('/ar/my-vehicles/new')
  })

  it('says so when a page has no row, and shows a failed load', async () => {
    const empty = await mountVehicles(VehicleList, '/en/admin/vehicles', page([]))
    expect(empty.wrapper.find('.card-list__none').text()).toBe('Nothing here yet.')
    empty.wrapper.unmount()
    const failed = await mountVehicles(VehicleList, '/en/admin/vehicles', () => 'offline')
    expect(failed.wrapper.find('.form-error').text()).not.toBe('')
    expect(failed.wrapper.find('.card-list__none').exists()).toBe(false)
  })
})

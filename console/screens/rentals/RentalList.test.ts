import { describe, expect, it } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { answer, freshScreenEachTest, resetCore, type SentRequest, t } from '@/core/testing'
import { mountRentals, rentalRow } from './testing'

freshScreenEachTest()

const rows = [
  rentalRow(),
  rentalRow({
    id: 'R2',
    number: 3002,
    status: 'active',
    mine: 'owner',
    total: '500',
    net: '450',
    currency: 'USD',
    start_at: '2026-12-20T07:00:00Z',
    end_at: '2026-12-20T12:00:00Z',
  }),
]

function server(data: object[] = rows, meta = { total: data.length, per_page: 20 }) {
  return () => answer(200, { data, meta })
}

const paths = (sent: SentRequest[]) => sent.map((request) => request.path)
/** Each card as the texts of its parts: number, chips and amount, then the two lines. */
const cards = (wrapper: VueWrapper) =>
  wrapper.findAll('.rental-row').map((card) => [
    ...card.findAll('.record-card__top > *').map((part) => part.text()),
    ...card.findAll(':scope > span:not(.record-card__top)').map((line) => line.text().replace(/\s+/g, ' ')),
  ])

describe('booking list', () => {
  it('staff: client and period; an owner row shows the net and the mark, else the total', async () => {
    const { wrapper, sent } = await mountRentals('/en/admin/rentals', server())
    expect(paths(sent)).toEqual(['/rentals?page=1'])
    expect(cards(wrapper)).toEqual([
      ['#3001', 'Waiting for payment', '3,600 SDG', 'Saloon car · Khartoum', 'Nile Traders · 20/12/2026 — 22/12/2026'],
      [
        '#3002',
        'In use',
        t('rental.yourVehicle'),
        '450 USD',
        'Saloon car · Khartoum',
        'Nile Traders · 20/12/2026, 09:00:00 — 20/12/2026, 14:00:00',
      ],
    ])
    expect(wrapper.find('.rental-row').attributes('href')).toBe('/en/admin/rentals/R1')
  })

  it('other roles: no client name, cards open their own route; Arabic city', async () => {
    resetCore('ar')
    const { wrapper } = await mountRentals('/ar/bookings', server(), 'vehicle_partner')
    const first = wrapper.find('.rental-row')
    expect(first.attributes('href')).toBe('/ar/bookings/R1')
    expect(first.text()).toContain('الخرطوم')
    expect(first.text()).not.toContain('Nile Traders')
  })

  it('the status filter goes back to page 1; the pager moves pages; an empty page says so', async () => {
    let empty = false
    const { wrapper, sent } = await mountRentals('/en/admin/rentals', () =>
      empty ? answer(200, { data: [], meta: { total: 0, per_page: 20 } }) : server(rows, { total: 45, per_page: 20 })(),
    )
    const next = wrapper.findAll('.pager button')[1]!
    await next.trigger('click')
    await flushPromises()
    expect(paths(sent).at(-1)).toBe('/rentals?page=2')
    empty = true
    await wrapper.find('select').setValue('cancelled')
    await flushPromises()
    expect(paths(sent).at(-1)).toBe('/rentals?page=1&status=cancelled')
    expect(wrapper.text()).toContain(t('rental.noBookings'))
    expect(wrapper.findAll('select option').map((option) => option.text())).toEqual([
      t('orders.all'),
      'Waiting for payment',
      'Confirmed',
      'In use',
      'Completed',
      'Cancelled',
    ])
  })

  it.each([
    ['a status of the list', '/en/admin/rentals?status=active', 'active', '/rentals?page=1&status=active'],
    ['an unknown status: every status', '/en/admin/rentals?status=lost', '', '/rentals?page=1'],
    ['no status', '/en/admin/rentals', '', '/rentals?page=1'],
  ])("starts from the query's status: %s", async (_, address, chosen, loaded) => {
    const { wrapper, sent } = await mountRentals(address, server())
    expect((wrapper.find('select').element as HTMLSelectElement).value).toBe(chosen)
    expect(paths(sent)).toEqual([loaded])
  })

  it('follows a new query while shown, and not the query of the screen it leaves for', async () => {
    const { wrapper, router, sent } = await mountRentals('/en/admin/rentals', server(rows, { total: 45, per_page: 20 }))
    await wrapper.findAll('.pager button')[1]!.trigger('click')
    await flushPromises()
    await router.push('/en/admin/rentals?status=confirmed')
    await flushPromises()
    expect((wrapper.find('select').element as HTMLSelectElement).value).toBe('confirmed')
    await router.push('/en/admin/fleet/F1?status=completed')
    await flushPromises()
    expect(paths(sent)).toEqual(['/rentals?page=1', '/rentals?page=2', '/rentals?page=1&status=confirmed'])
  })

  it('a failed load shows its message above the rows, which stay', async () => {
    let fail = false
    const { wrapper } = await mountRentals('/en/admin/rentals', () =>
      fail ? answer(500, { error: { code: 'SERVER', message: 'Server trouble' } }) : server(rows, { total: 45, per_page: 20 })(),
    )
    fail = true
    await wrapper.findAll('.pager button')[1]!.trigger('click')
    await flushPromises()
    expect(wrapper.find('.form-error').text()).toBe('Server trouble')
    expect(wrapper.findAll('.rental-row')).toHaveLength(2)
  })
})

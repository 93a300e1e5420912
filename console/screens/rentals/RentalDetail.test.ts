import { describe, expect, it, vi } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { answer, calls, freshScreenEachTest, type SentRequest, t } from '@/core/testing'
import { mountRentals, rental } from './testing'

// The payment box is its own piece; here only its signal counts.
vi.mock('@/screens/payments/PaymentBox.vue', async () => ({
  default: (await import('@/screens/payments/FakePaymentBox')).FakePaymentBox,
}))

freshScreenEachTest()

type Reply = (request: SentRequest) => Response

/** A server holding booking R1; `posts` answers the actions (204 by default). */
function server(record: () => object, posts: Reply = () => answer(204)) {
  return (request: SentRequest) => {
    if (request.method === 'GET' && request.path === '/rentals/R1') return answer(200, { data: record() })
    if (request.method === 'GET' && request.path === '/rentals/R1/notes') {
      return answer(200, { data: [{ id: 1, author: 'Hiba', at: '2026-12-14T09:00:00Z', body: 'Called the client' }] })
    }
    return posts(request)
  }
}

const buttonTexts = (wrapper: VueWrapper) => wrapper.findAll('.rental__actions button').map((button) => button.text())

function button(wrapper: VueWrapper, label: string) {
  const found = wrapper.findAll('button').find((candidate) => candidate.text() === label)
  if (!found) throw new Error(`no button ${label}`)
  return found
}

async function answerDialog(agree: boolean) {
  await flushPromises()
  document.querySelectorAll<HTMLButtonElement>('.confirm-dialog button')[agree ? 1 : 0]!.click()
  await flushPromises()
}

describe('booking detail', () => {
  it('staff: the booking, its notes, the card with owner and money, the history with reasons', async () => {
    const record = rental({
      history: [
        { at: '2026-12-14T10:00:00Z', status: 'requested' },
        { at: '2026-12-15T10:00:00Z', status: 'cancelled', reason: 'unpaid_expired' },
        { at: '2026-12-15T11:00:00Z', status: 'cancelled', reason: 'Client changed plans' },
      ],
    })
    const { wrapper, sent } = await mountRentals('/en/admin/rentals/R1', server(() => record))
    expect(calls(sent)).toEqual(['GET /rentals/R1', 'GET /rentals/R1/notes'])
    expect(wrapper.find('h1').text()).toBe('#3001')
    expect(wrapper.find('.rental__head .chip').text()).toBe('Waiting for payment')
    expect(wrapper.findAll('.booking p').map((line) => line.text().replace(/\s+/g, ' '))).toEqual([
      'Saloon car · 2019 · Khartoum · KH 1234',
      '20/12/2026 — 22/12/2026',
      '3 × Day · With driver',
      `${t('orders.client')}: Nile Traders — +249911111111`,
      `${t('rental.owner')}: Omar Partner — +249922222222`,
      `${t('orders.price')}: 3,600 SDG`,
      `${t('orders.commission')}: 360 SDG · ${t('orders.net')}: 3,240 SDG`,
    ])
    expect(wrapper.findAll('.history li').map((item) => item.text())).toEqual([
      '14/12/2026, 12:00:00 — Waiting for payment',
      '15/12/2026, 12:00:00 — Cancelled: Not paid in time',
      '15/12/2026, 13:00:00 — Cancelled: Client changed plans',
    ])
    expect(wrapper.find('.notes').text()).toContain('Called the client')
  })

  it('a company vehicle shows the brand as its owner to staff', async () => {
    const { wrapper } = await mountRentals('/en/admin/rentals/R1', server(() => rental({ owner: undefined, net: null })))
    expect(wrapper.find('.booking__owner').text()).toBe(`${t('rental.owner')}: ${t('brand')}`)
    expect(wrapper.find('.booking__net').exists()).toBe(false)
  })

  it.each([
    [['start'], ['rental.handOver'], { path: '/rentals/R1/status', body: { to: 'active' } }],
    [['complete'], ['rental.returned'], { path: '/rentals/R1/status', body: { to: 'completed' } }],
    [['cancel'], ['rental.cancel'], { path: '/rentals/R1/cancel', body: { reason: 'No driver free' } }],
    [['start', 'cancel'], ['rental.handOver', 'rental.cancel'], { path: '/rentals/R1/status', body: { to: 'active' } }],
  ])('actions %j: only their controls; the first sends its request and reloads', async (actions, keys, expected) => {
    const labels = keys.map(t)
    const { wrapper, sent } = await mountRentals('/en/admin/rentals/R1', server(() => rental({ actions })))
    expect(buttonTexts(wrapper)).toEqual(labels)
    expect(wrapper.find('.rental__actions input').exists()).toBe(actions.includes('cancel'))
    if (actions.includes('cancel')) await wrapper.find('.rental__actions input').setValue('No driver free')
    await button(wrapper, labels[0]!).trigger('click')
    await flushPromises()
    const post = sent.find((request) => request.method === 'POST')
    expect({ path: post?.path, body: post?.body }).toEqual(expected)
    expect(calls(sent).at(-1)).toBe('GET /rentals/R1')
  })

  it('no actions: no actions card', async () => {
    const { wrapper } = await mountRentals('/en/admin/rentals/R1', server(() => rental({ actions: [], status: 'completed' })))
    expect(wrapper.find('.rental__actions').exists()).toBe(false)
  })

  it('a refused action shows its message and the reason error, and reloads anyway', async () => {
    let status = 'requested'
    const { wrapper, sent } = await mountRentals(
      '/en/admin/rentals/R1',
      server(
        () => rental({ status, actions: status === 'requested' ? ['cancel'] : [] }),
        () => {
          status = 'confirmed'
          return answer(422, { error: { code: 'VALIDATION', message: 'Not now', fields: { reason: 'too_long' } } })
        },
      ),
    )
    await button(wrapper, t('rental.cancel')).trigger('click')
    await flushPromises()
    expect(calls(sent).slice(-2)).toEqual(['POST /rentals/R1/cancel', 'GET /rentals/R1'])
    expect(wrapper.find('.rental > .form-error').text()).toBe('Not now')
    expect(wrapper.find('.rental__head .chip').text()).toBe('Confirmed')
  })

  it('other roles: no owner line, no notes, cancel asks first and sends an empty object', async () => {
    const record = rental({ charge: { id: 'C1', status: 'unpaid', amount: '3600', currency: 'SDG', can_pay: true, payments: [] } })
    const { wrapper, sent } = await mountRentals('/en/bookings/R1', server(() => record), 'organization')
    expect(calls(sent)).toEqual(['GET /rentals/R1'])
    expect(wrapper.find('.booking__owner').exists()).toBe(false)
    expect(wrapper.find('.notes').exists()).toBe(false)
    expect(wrapper.find('.rental__actions input').exists()).toBe(false)

    await button(wrapper, t('rental.cancel')).trigger('click')
    await answerDialog(false)
    expect(calls(sent)).toEqual(['GET /rentals/R1'])
    await button(wrapper, t('rental.cancel')).trigger('click')
    await answerDialog(true)
    expect(sent.find((request) => request.method === 'POST')?.body).toEqual({})

    // Each upload attempt reloads the booking.
    const before = sent.length
    await wrapper.find('.fake-upload').trigger('click')
    await flushPromises()
    expect(calls(sent).slice(before)).toEqual(['GET /rentals/R1'])
  })

  it.each([
    ['admin', '/en/admin/rentals/R1', '/en/admin/fleet/F1'],
    ['organization', '/en/bookings/R1', '/en/fleet/F1'],
  ])('%s: a fleet booking links to its contract', async (role, address, link) => {
    const { wrapper } = await mountRentals(address, server(() => rental({ fleet_request: { id: 'F1', number: 77 } })), role)
    const anchor = wrapper.find('.notice a')
    expect([anchor.text(), anchor.attributes('href')]).toEqual([`${t('fleet.partOf')} #77`, link])
  })

  it('adding a note empties the box and fetches the notes again', async () => {
    const { wrapper, sent } = await mountRentals('/en/admin/rentals/R1', server(() => rental()))
    await wrapper.find('.notes textarea').setValue('Keys at the desk')
    await wrapper.find('.notes form').trigger('submit')
    await flushPromises()
    expect(sent.find((request) => request.path === '/rentals/R1/notes' && request.method === 'POST')?.body).toEqual({
      body: 'Keys at the desk',
    })
    expect(calls(sent).at(-1)).toBe('GET /rentals/R1/notes')
    expect((wrapper.find('.notes textarea').element as HTMLTextAreaElement).value).toBe('')
  })

  it('a failed load shows only its message', async () => {
    const { wrapper } = await mountRentals('/en/admin/rentals/R1', () =>
      answer(404, { error: { code: 'NOT_FOUND', message: 'Not found' } }),
    )
    expect(wrapper.text()).toBe('Not found')
  })
})

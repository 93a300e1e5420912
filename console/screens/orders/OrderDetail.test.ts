import { describe, expect, it, vi } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { answer, calls, freshScreenEachTest, type SentRequest, t } from '@/core/testing'
import OrderDetail from './OrderDetail.vue'
import { mountScreen } from './testing'
import { pickFile } from '@/screens/payments/testing'

// The payment box is its own piece; here only its signal counts.
vi.mock('@/screens/payments/PaymentBox.vue', async () => ({
  default: (await import('@/screens/payments/FakePaymentBox')).FakePaymentBox,
}))

freshScreenEachTest()

function order(extra: object = {}) {
  return {
    id: 'O1',
    number: 1042,
    status: 'available',
    fee: '2500',
    pickup: { address: 'Bahri', lat: 15.64, lng: 32.53 },
    dropoff: { address: 'Omdurman', lat: 15.65, lng: 32.48 },
    category: 'car',
    weight_kg: 12,
    quantity: 2,
    content: 'carton',
    distance_km: 7.4,
    created_at: '2025-03-07T10:00:00Z',
    recipient_name: 'Amna',
    recipient_phone: '+249912345678',
    organization: { name: 'Nile Traders', phone: '+249911111111' },
    actions: ['assign', 'cancel'],
    history: [{ at: '2025-03-07T10:00:00Z', status: 'pending_payment' }, { at: '2025-03-07T11:00:00Z', status: 'cancelled', reason: 'Client asked' }],
    ...extra,
  }
}

const drivers = {
  data: [
    { id: 'D1', name: 'Car Driver', phone: '+249900000001', driver: { delivery_category: 'car' } },
    { id: 'D2', name: 'Truck Driver', phone: '+249900000002', driver: { delivery_category: 'truck' } },
  ],
  meta: { total: 2, per_page: 100 },
}

type Reply = (request: SentRequest) => Response | 'offline'

/** A server holding one order; `posts` answers the actions (204 by default). */
function server(record: () => object | 'offline', posts: Reply = () => answer(204), notes: object[] = []) {
  return (request: SentRequest) => {
    if (request.method === 'GET' && request.path === '/delivery-orders/O1') {
      const found = record()
      return found === 'offline' ? found : answer(200, { data: found })
    }
    if (request.method === 'GET' && request.path.startsWith('/users?')) return answer(200, drivers)
    if (request.method === 'GET' && request.path === '/delivery-orders/O1/notes') return answer(200, { data: notes })
    return posts(request)
  }
}

async function answerDialog(agree: boolean) {
  await flushPromises()
  const buttons = document.querySelectorAll<HTMLButtonElement>('.confirm-dialog button')
  buttons[agree ? 1 : 0]!.click()
  await flushPromises()
}

function button(wrapper: VueWrapper, label: string) {
  const found = wrapper.findAll('button').find((candidate) => candidate.text() === label)
  if (!found) throw new Error(`no button ${label}`)
  return found
}

function choosePhoto(wrapper: VueWrapper) {
  const input = wrapper.find('input[type=file]')
  const photo = new File(['jpeg'], 'goods.jpg', { type: 'image/jpeg' })
  return pickFile(input, photo)
}

describe('order detail', () => {
  it('loads the order, the drivers of its category and the notes; shows the card and the history', async () => {
    const { wrapper, sent } = await mountScreen(OrderDetail, '/en/admin/orders/O1', server(() => order()), 'admin')
    expect(calls(sent)).toEqual([
      'GET /delivery-orders/O1',
      'GET /users?role=driver&status=active&per_page=100',
      'GET /delivery-orders/O1/notes',
    ])
    expect(wrapper.findAll('option').map((option) => option.text())).toEqual([
      t('orders.chooseDriver'),
      'Car Driver — +249900000001',
    ])
    const card = wrapper.find('.summary').text()
    expect(card).toContain('Car · 12 kg · 2 × Carton · 7.4 km')
    expect(card).toContain('Price: 2,500 SDG')
    expect(wrapper.find('a[href="tel:+249912345678"]').exists()).toBe(true)
    expect(wrapper.find('.summary__map').attributes()).toMatchObject({
      href: 'https://www.openstreetmap.org/?mlat=15.64&mlon=32.53#map=16/15.64/32.53',
      rel: 'noopener noreferrer',
      target: '_blank',
    })
    expect(wrapper.findAll('.history li').map((item) => item.text())).toEqual([
      '07/03/2025, 12:00:00 — Waiting for payment',
      '07/03/2025, 13:00:00 — Cancelled: Client asked',
    ])
  })

  it('no actions: no actions card; neither fee nor earns: included in the solution', async () => {
    const { wrapper } = await mountScreen(OrderDetail, '/en/admin/orders/O1', server(() => order({ actions: [], fee: null })))
    expect(wrapper.find('.actions').exists()).toBe(false)
    expect(wrapper.find('.summary__amount').text()).toBe(t('solutions.included'))
  })

  it('a failed load shows only its message', async () => {
    const { wrapper } = await mountScreen(OrderDetail, '/en/admin/orders/O1', () =>
      answer(404, { error: { code: 'NOT_FOUND', message: 'Not found' } }),
    )
    expect(wrapper.text()).toBe('Not found')
  })

  it('staff cancel with an empty reason asks nothing and sends it; the reason box keeps its text', async () => {
    let status = 'available'
    const { wrapper, sent } = await mountScreen(
      OrderDetail,
      '/en/admin/orders/O1',
      server(
        () => order({ status, actions: status === 'cancelled' ? ['delete'] : ['release', 'cancel'] }),
        (request) => {
          status = 'cancelled'
          return answer(request.path.endsWith('/cancel') ? 204 : 500)
        },
      ),
    )
    await button(wrapper, t('orders.cancel')).trigger('click')
    await flushPromises()
    expect(document.querySelector('.confirm-dialog')).toBeNull()
    const cancel = sent.find((request) => request.path === '/delivery-orders/O1/cancel')
    expect(cancel?.body).toEqual({ reason: '' })
    expect(calls(sent).slice(-1)).toEqual(['GET /delivery-orders/O1'])
    expect(wrapper.text()).toContain(t('orders.delete'))
  })

  it('a refused action shows its message and field error, and the order is reloaded; a failed reload keeps it', async () => {
    let reloads = 0
    let reachable = true
    const { wrapper, sent } = await mountScreen(
      OrderDetail,
      '/en/admin/orders/O1',
      server(
        () => {
          reloads += 1
          return reachable ? order({ actions: ['release', 'cancel'], number: 1000 + reloads }) : 'offline'
        },
        () => answer(422, { error: { code: 'VALIDATION', message: 'Check the form', fields: { reason: 'too_big' } } }),
      ),
    )
    await wrapper.find('.actions input[type=text]').setValue('x')
    await button(wrapper, t('orders.release')).trigger('click')
    await flushPromises()
    expect(wrapper.find('.form-error').text()).toBe('Check the form')
    expect(wrapper.find('.field-error').text()).toBe(t('errors.fields.too_big'))
    expect(wrapper.find('h1').text()).toBe('#1002')
    expect(sent.find((request) => request.path.endsWith('/release'))?.body).toEqual({ reason: 'x' })
    expect((wrapper.find('.actions input[type=text]').element as HTMLInputElement).value).toBe('x')

    // The reload fails: the action's error shows over the order as it was.
    reachable = false
    await button(wrapper, t('orders.release')).trigger('click')
    await flushPromises()
    expect(reloads).toBe(3)
    expect(wrapper.find('.form-error').text()).toBe('Check the form')
    expect(wrapper.find('h1').text()).toBe('#1002')
  })

  it('deliver sends delivered and the photo, once for a double submit', async () => {
    const { wrapper, sent } = await mountScreen(
      OrderDetail,
      '/en/admin/orders/O1',
      server(() => order({ status: 'shipped', actions: ['advance', 'deliver'] })),
    )
    expect(wrapper.text()).not.toContain(t('orders.next.shipped'))
    await choosePhoto(wrapper)
    // A double submit sends one request.
    await wrapper.find('.actions form').trigger('submit')
    await wrapper.find('.actions form').trigger('submit')
    await flushPromises()
    const status = sent.filter((request) => request.path === '/delivery-orders/O1/status')
    expect(status).toHaveLength(1)
    const body = status[0]!.body as FormData
    expect(body.get('to')).toBe('delivered')
    expect((body.get('proof') as File).name).toBe('goods.jpg')
  })

  it('advance goes to the next status, with the photo when one was chosen', async () => {
    const { wrapper, sent } = await mountScreen(
      OrderDetail,
      '/en/admin/orders/O1',
      server(() => order({ status: 'processing', actions: ['advance', 'deliver'] })),
    )
    await button(wrapper, t('orders.next.shipped')).trigger('click')
    await flushPromises()
    await choosePhoto(wrapper)
    await button(wrapper, t('orders.next.shipped')).trigger('click')
    await flushPromises()
    const bodies = sent.filter((request) => request.path.endsWith('/status')).map((request) => request.body as FormData)
    expect(bodies.map((body) => [...body.keys()])).toEqual([['to'], ['to', 'proof']])
    expect(bodies.map((body) => body.get('to'))).toEqual(['shipped', 'shipped'])
  })

  it('assign sends the chosen driver; drivers are asked again only while none of the category is held', async () => {
    let category = 'motorbike'
    const { wrapper, sent } = await mountScreen(OrderDetail, '/en/admin/orders/O1', server(() => order({ category })))
    expect(wrapper.findAll('.actions__assign option')).toHaveLength(1)
    category = 'car'
    await button(wrapper, t('orders.cancel')).trigger('click')
    await flushPromises()
    await wrapper.find('.actions__assign select').setValue('D1')
    await wrapper.find('.actions__assign').trigger('submit')
    await flushPromises()
    expect(sent.find((request) => request.path.endsWith('/assign'))?.body).toEqual({ driver_id: 'D1' })
    expect(calls(sent).filter((call) => call.startsWith('GET /users'))).toHaveLength(2)
  })

  it('"Report sent." after a report only, not after a later advance', async () => {
    const { wrapper, sent } = await mountScreen(
      OrderDetail,
      '/en/admin/orders/O1',
      server(() => order({ status: 'taken', actions: ['advance', 'report'] })),
    )
    await wrapper.find('.actions__report textarea').setValue('Road closed')
    await wrapper.find('.actions__report form').trigger('submit')
    await flushPromises()
    expect(sent.find((request) => request.path.endsWith('/report'))?.body).toEqual({ text: 'Road closed' })
    expect(wrapper.text()).toContain(t('orders.reportSent'))
    await button(wrapper, t('orders.next.processing')).trigger('click')
    await flushPromises()
    expect(wrapper.text()).not.toContain(t('orders.reportSent'))
  })

  it('delete asks first; agreed and done it opens the list; refused it stays with the message', async () => {
    let refuse = false
    const { wrapper, router, sent } = await mountScreen(
      OrderDetail,
      '/en/admin/orders/O1',
      server(
        () => order({ status: 'cancelled', actions: ['delete'] }),
        () => (refuse ? answer(409, { error: { code: 'CONFLICT', message: 'Not cancelled' } }) : answer(204)),
      ),
    )
    await button(wrapper, t('orders.delete')).trigger('click')
    await answerDialog(false)
    expect(sent.some((request) => request.method === 'DELETE')).toBe(false)

    refuse = true
    await button(wrapper, t('orders.delete')).trigger('click')
    await answerDialog(true)
    expect(wrapper.find('.form-error').text()).toBe('Not cancelled')
    expect(router.currentRoute.value.name).toBe('admin-order')
    expect(calls(sent).slice(-1)).toEqual(['DELETE /delivery-orders/O1'])

    refuse = false
    await button(wrapper, t('orders.delete')).trigger('click')
    await answerDialog(true)
    expect(router.currentRoute.value.name).toBe('admin-orders')
  })

  it('a note is sent, the box emptied and the notes fetched again, without reloading the order', async () => {
    const notes = [{ id: 1, author: 'Sara', at: '2025-03-07T10:00:00Z', body: 'Called the client' }]
    const { wrapper, sent } = await mountScreen(OrderDetail, '/en/admin/orders/O1', server(() => order(), () => answer(201, { data: {} }), notes))
    expect(wrapper.find('.notes__list').text()).toContain('Called the client')
    sent.splice(0)
    const box = wrapper.find('.notes textarea')
    await box.setValue('Second call')
    await wrapper.find('.notes form').trigger('submit')
    await flushPromises()
    expect(calls(sent)).toEqual(['POST /delivery-orders/O1/notes', 'GET /delivery-orders/O1/notes'])
    expect(sent[0]!.body).toEqual({ body: 'Second call' })
    expect((box.element as HTMLTextAreaElement).value).toBe('')
  })

  it('the payment box shows for a charge and its upload signal reloads the order', async () => {
    const charge = { id: 'C1', status: 'unpaid', amount: 2500, currency: 'SDG', can_pay: true, payments: [] }
    const { wrapper, sent } = await mountScreen(OrderDetail, '/en/admin/orders/O1', server(() => order({ charge, actions: [] })))
    sent.splice(0)
    await wrapper.find('.fake-upload').trigger('click')
    await flushPromises()
    expect(calls(sent)).toEqual(['GET /delivery-orders/O1'])
  })

  it('other roles: no notes, no reason box, and cancel asks first and sends an empty object', async () => {
    const { wrapper, sent } = await mountScreen(
      OrderDetail,
      '/en/orders/O1',
      server(() => order({ status: 'pending_payment', actions: ['cancel'] })),
      'organization',
    )
    expect(calls(sent)).toEqual(['GET /delivery-orders/O1'])
    expect(wrapper.find('.notes').exists()).toBe(false)
    expect(wrapper.find('.actions input[type=text]').exists()).toBe(false)
    await button(wrapper, t('orders.cancel')).trigger('click')
    await answerDialog(false)
    expect(calls(sent)).toHaveLength(1)
    await button(wrapper, t('orders.cancel')).trigger('click')
    await answerDialog(true)
    expect(sent.find((request) => request.path.endsWith('/cancel'))?.body).toEqual({})
  })
})

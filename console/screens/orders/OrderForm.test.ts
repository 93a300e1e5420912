import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { defineComponent, h, type PropType } from 'vue'
import { answer, calls, resetCore, type SentRequest, t } from '@/core/testing'
import OrderForm from './OrderForm.vue'
import type { PointPicker } from './formState'
import { mountScreen } from './testing'

// The map stands in as a button that clicks the map at a fixed place, and the point errors it shows.
vi.mock('./MapPicker.vue', () => ({
  __esModule: true,
  default: defineComponent({
    props: { picker: { type: Object as PropType<PointPicker>, required: true }, errors: { type: Object, required: true } },
    setup: (props) => () =>
      h('div', [
        h('button', { type: 'button', class: 'fake-map', onClick: () => props.picker.pick(15.5 + Math.random() / 10, 32.5) }),
        h('span', { class: 'fake-errors' }, JSON.stringify(props.errors)),
      ]),
  }),
}))

beforeEach(() => resetCore('en'))
afterEach(() => {
  document.body.innerHTML = ''
  resetCore()
})

const categories = [
  { code: 'motorbike', max_weight_kg: 20 },
  { code: 'car', max_weight_kg: 500 },
  { code: 'pickup', max_weight_kg: 1500 },
  { code: 'truck', max_weight_kg: null },
]
const organizations = {
  data: [
    { id: 'ORG1', name: 'Contact person', organization_name: 'Nile Traders' },
    { id: 'ORG2', name: 'Blue Office', organization_name: null },
  ],
  meta: { total: 2, per_page: 100 },
}

type Reply = (request: SentRequest) => Response | 'offline'

function server(posts: Reply = () => answer(201, { data: { id: 'NEW' } }), draft?: object) {
  return (request: SentRequest) => {
    if (request.path === '/public/delivery-categories') return answer(200, { data: categories })
    if (request.path.startsWith('/users?')) return answer(200, organizations)
    if (request.path.startsWith('/drafts/')) return draft ? answer(200, { data: draft }) : answer(404, { error: { code: 'NOT_FOUND' } })
    if (request.path === '/public/delivery-estimate') return answer(200, { data: { fee: 3250.5, distance_km: 8.2 } })
    return posts(request)
  }
}

async function fill(wrapper: VueWrapper) {
  await wrapper.find('.fake-map').trigger('click')
  await wrapper.find('.fake-map').trigger('click')
  await wrapper.find('input[name=weight_kg]').setValue('25')
  await wrapper.find('input[name=recipient_name]').setValue('Amna')
  await wrapper.find('input[name=recipient_phone]').setValue('0912345678')
}

const vehicle = (wrapper: VueWrapper) => (wrapper.find('select[name=category]').element as HTMLSelectElement).value
const send = async (wrapper: VueWrapper) => {
  await wrapper.find('form').trigger('submit')
  await flushPromises()
}

describe('order form, staff order', () => {
  it('offers the organizations by name, picks the vehicle by weight until chosen by hand', async () => {
    const { wrapper, sent } = await mountScreen(OrderForm, '/en/admin/orders/new', server())
    expect(calls(sent)).toEqual(['GET /public/delivery-categories', 'GET /users?role=organization&status=active&per_page=100'])
    const client = wrapper.find('select[name=organization_id]')
    expect(client.findAll('option').map((option) => option.text())).toEqual(['Nile Traders', 'Blue Office'])
    expect((client.element as HTMLSelectElement).value).toBe('')

    const weight = wrapper.find('input[name=weight_kg]')
    for (const [kg, category] of [['5', 'motorbike'], ['25', 'car'], ['9999', 'car']]) {
      await weight.setValue(kg)
      expect(vehicle(wrapper)).toBe(category)
    }
    await wrapper.find('select[name=category]').setValue('truck')
    await weight.setValue('5')
    expect(vehicle(wrapper)).toBe('truck')
  })

  it('shows the estimate until anything changes', async () => {
    const { wrapper, sent } = await mountScreen(OrderForm, '/en/admin/orders/new', server())
    await fill(wrapper)
    await wrapper.find('button[type=button]:not(.fake-map)').trigger('click')
    await flushPromises()
    const estimate = sent.find((request) => request.path === '/public/delivery-estimate')!.body as Record<string, unknown>
    expect(Object.keys(estimate)).toEqual(['pickup', 'dropoff', 'weight_kg', 'category'])
    expect(estimate).toMatchObject({ weight_kg: 25, category: 'car' })
    expect(wrapper.find('.order-form__fee').text()).toBe('3,250.5 SDG')
    expect(wrapper.find('.order-form__estimate .muted').text()).toBe('Distance: 8.2 km')
    await wrapper.find('input[name=recipient_phone]').setValue('0912345679')
    expect(wrapper.find('.order-form__estimate').exists()).toBe(false)
  })

  it('a failed send keeps its key for the retry; a change makes a new one; success opens the order', async () => {
    let reply: Response | 'offline' = 'offline'
    const { wrapper, router, sent } = await mountScreen(OrderForm, '/en/admin/orders/new', server(() => reply))
    await fill(wrapper)
    await wrapper.find('select[name=organization_id]').setValue('ORG2')
    await send(wrapper)
    expect(wrapper.find('.form-error').text()).toBe(t('errors.offline'))
    await send(wrapper)
    await wrapper.find('textarea[name=notes]').setValue('Fragile')
    reply = answer(201, { data: { id: 'NEW' } })
    await send(wrapper)
    const orders = sent.filter((request) => request.path === '/delivery-orders')
    const keys = orders.map((request) => request.headers.get('Idempotency-Key'))
    expect(keys[0]).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/)
    expect(keys[1]).toBe(keys[0])
    expect(keys[2]).not.toBe(keys[0])
    expect(orders[2]!.body).toMatchObject({ organization_id: 'ORG2', notes: 'Fragile', recipient_name: 'Amna', quantity: 1 })
    expect(router.currentRoute.value.fullPath).toBe('/en/admin/orders/NEW')
  })

  it('field errors show at their fields, point errors under the points', async () => {
    const refusal = {
      error: { code: 'VALIDATION', message: 'Check the form', fields: { weight_kg: 'too_heavy', pickup: 'invalid_type', quantity: 'too_small' } },
    }
    const { wrapper } = await mountScreen(OrderForm, '/en/admin/orders/new', server(() => answer(422, refusal)))
    expect((wrapper.find('details').element as HTMLDetailsElement).open).toBe(false)
    await wrapper.find('select[name=organization_id]').setValue('ORG2')
    await fill(wrapper)
    await send(wrapper)
    expect(wrapper.findAll('.field-error').map((error) => error.text())).toEqual([
      t('errors.fields.too_heavy'),
      t('errors.fields.too_small'),
    ])
    // The error inside "More details" opens the section.
    expect((wrapper.find('details').element as HTMLDetailsElement).open).toBe(true)
    expect(JSON.parse(wrapper.find('.fake-errors').text())).toEqual({ pickup: t('errors.fields.invalid_type') })
  })
})

describe('order form, other modes', () => {
  it('a solution shipment: no client, the solution endpoint once for a double press, then the solution', async () => {
    const { wrapper, router, sent } = await mountScreen(OrderForm, '/en/admin/orders/new?solution=S1', server())
    expect(calls(sent)).toEqual(['GET /public/delivery-categories'])
    expect(wrapper.text()).toContain(t('solutions.covered'))
    await fill(wrapper)
    // Pressed twice: one request.
    void wrapper.find('form').trigger('submit')
    await send(wrapper)
    expect(sent.filter((request) => request.method === 'POST')).toHaveLength(1)
    const placed = sent.at(-1)!
    expect(`${placed.method} ${placed.path}`).toBe('POST /solution-requests/S1/delivery-orders')
    expect(placed.body).not.toHaveProperty('organization_id')
    expect(router.currentRoute.value.fullPath).toBe('/en/admin/solutions/S1')
  })

  it('the estimate: points, weight and vehicle only; it saves a draft and opens the order form with it', async () => {
    const { wrapper, router, sent } = await mountScreen(
      OrderForm,
      '/en/estimate?draft=ignored',
      server(() => answer(201, { data: { code: 'ab/12' } })),
      'organization',
    )
    expect(calls(sent)).toEqual(['GET /public/delivery-categories'])
    expect(wrapper.find('input[name=recipient_phone]').exists()).toBe(false)
    expect(wrapper.find('details').exists()).toBe(false)
    expect(wrapper.find('h1').text()).toBe(t('orders.estimate'))
    await wrapper.find('.fake-map').trigger('click')
    await send(wrapper)
    const draft = sent.at(-1)!
    expect(draft.path).toBe('/public/drafts')
    expect(draft.body).toEqual({ kind: 'delivery', data: { pickup: { lat: expect.any(Number), lng: 32.5 }, category: 'car' } })
    expect(router.currentRoute.value.name).toBe('order-new')
    expect(router.currentRoute.value.query).toEqual({ draft: 'ab/12' })
  })

  it('a draft restores the points, the weight and a vehicle that the weight no longer changes', async () => {
    const draft = { pickup: { lat: 15.6, lng: 32.5, address: 'Bahri' }, dropoff: { lat: 15.7, lng: 32.4 }, weight_kg: 30, category: 'pickup' }
    const { wrapper, sent } = await mountScreen(OrderForm, '/en/orders/new?draft=ab%2F12', server(undefined, draft), 'organization')
    expect(calls(sent)).toEqual(['GET /public/delivery-categories', 'GET /drafts/ab%2F12'])
    expect((wrapper.find('input[name=weight_kg]').element as HTMLInputElement).value).toBe('30')
    expect(vehicle(wrapper)).toBe('pickup')
    await wrapper.find('input[name=weight_kg]').setValue('5')
    expect(vehicle(wrapper)).toBe('pickup')
    await wrapper.find('input[name=recipient_name]').setValue('Amna')
    await wrapper.find('input[name=recipient_phone]').setValue('0912345678')
    await send(wrapper)
    expect(sent.at(-1)!.body).toMatchObject({
      pickup: { lat: 15.6, lng: 32.5, address: 'Bahri' },
      dropoff: { lat: 15.7, lng: 32.4 },
      category: 'pickup',
    })
  })
})

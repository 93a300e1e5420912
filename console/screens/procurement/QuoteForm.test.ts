import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { answer, calls, resetCore, type SentRequest } from '@/core/testing'
import QuoteForm from './QuoteForm.vue'
import { button, mountScreen, t } from './testing'

beforeEach(() => resetCore('en'))
afterEach(() => {
  document.body.innerHTML = ''
  resetCore()
})

const states = [
  { id: 'ST1', name_ar: 'الخرطوم', name_en: 'Khartoum', cities: [{ id: 'C1', name_ar: 'بحري', name_en: 'Bahri' }] },
  { id: 'ST2', name_ar: 'الجزيرة', name_en: 'Gezira', cities: [{ id: 'C2', name_ar: 'مدني', name_en: 'Wad Madani' }] },
]
const organizations = { data: [{ id: 'O1', name: 'Amna', organization_name: 'Nile Traders' }, { id: 'O2', name: 'Omar' }], meta: { total: 2, per_page: 100 } }

function server(post: (request: SentRequest) => Response = () => answer(201, { data: { id: 'Q9' } })) {
  return (request: SentRequest) => {
    if (request.path === '/reference/states') return answer(200, { data: states })
    if (request.path.startsWith('/users?')) return answer(200, organizations)
    return post(request)
  }
}

const itemRows = (wrapper: VueWrapper) => wrapper.findAll('.quote-item')

async function fillItem(wrapper: VueWrapper, index: number, name: string, quantity: string) {
  const row = itemRows(wrapper)[index]!
  await row.find('input[type=text]').setValue(name)
  await row.find('input[name$=".quantity"]').setValue(quantity)
}

describe('quote request form', () => {
  it('items: one to start; Remove only with more than one; the rest keep their input', async () => {
    const { wrapper } = await mountScreen(QuoteForm, '/en/admin/quotes/new', server())
    expect(itemRows(wrapper)).toHaveLength(1)
    expect(itemRows(wrapper)[0]!.find<HTMLInputElement>('input[name$=".quantity"]').element.value).toBe('1')
    expect(itemRows(wrapper)[0]!.find('select').element.value).toBe('unit')
    expect(wrapper.text()).not.toContain(t('quotes.remove'))

    await button(wrapper, t('quotes.add')).trigger('click')
    await button(wrapper, t('quotes.add')).trigger('click')
    await fillItem(wrapper, 0, 'Rice', '2')
    await fillItem(wrapper, 1, 'Oil', '3')
    await fillItem(wrapper, 2, 'Salt', '4')
    await itemRows(wrapper)[1]!.find('.quote-item__remove').trigger('click')
    expect(itemRows(wrapper).map((row) => row.find<HTMLInputElement>('input[type=text]').element.value)).toEqual(['Rice', 'Salt'])
  })

  // A hundred rows take a while to draw in the test document, more so on a busy machine.
  it('offers no "Add item" at 100 items', { timeout: 60_000 }, async () => {
    const { wrapper } = await mountScreen(QuoteForm, '/en/admin/quotes/new', server())
    const add = button(wrapper, t('quotes.add')).element
    // One press more than room is left for.
    for (let count = 1; count <= 100; count++) add.click()
    await flushPromises()
    expect(itemRows(wrapper)).toHaveLength(100)
    expect(wrapper.findAll('button').some((found) => found.text() === t('quotes.add'))).toBe(false)
  })

  it('sends quantities as numbers without empty members, then opens the new request', async () => {
    const { wrapper, router, sent } = await mountScreen(QuoteForm, '/en/admin/quotes/new', server())
    const cities = wrapper.find('select[name=delivery_city_id]').findAll('option').map((option) => option.text())
    expect(cities).toEqual(['—', 'Bahri', 'Wad Madani'])
    const clients = wrapper.find('select[name=organization_id]').findAll('option').map((option) => option.text())
    expect(clients).toEqual(['—', 'Nile Traders', 'Omar'])

    await fillItem(wrapper, 0, 'Rice', '2.5')
    await itemRows(wrapper)[0]!.find('select').setValue('kg')
    await wrapper.find('select[name=delivery_city_id]').setValue('C2')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    const post = sent.find((request) => request.method === 'POST')!
    expect(post.path).toBe('/quote-requests')
    expect(post.body).toEqual({ items: [{ name: 'Rice', quantity: 2.5, unit: 'kg' }], delivery_city_id: 'C2' })
    expect(router.currentRoute.value.fullPath).toBe('/en/admin/quotes/Q9')
  })

  it("shows each item's errors at that item's own fields, and the others at theirs, keeping the input", async () => {
    const refusal = answer(422, {
      error: {
        code: 'VALIDATION',
        message: 'Check the form',
        fields: { 'items.1.name': 'too_big', 'items.2.quantity': 'too_small', needed_by: 'past', organization_id: 'invalid_value' },
      },
    })
    const { wrapper, router } = await mountScreen(QuoteForm, '/en/admin/quotes/new', server(() => refusal))
    await button(wrapper, t('quotes.add')).trigger('click')
    await button(wrapper, t('quotes.add')).trigger('click')
    await fillItem(wrapper, 0, 'Rice', '1')
    await fillItem(wrapper, 1, 'Oil', '1')
    await fillItem(wrapper, 2, 'Salt', '0.5')
    await wrapper.find('select[name=delivery_city_id]').setValue('C1')
    await wrapper.find('form').trigger('submit')
    await flushPromises()

    const errorsOf = (index: number) => itemRows(wrapper)[index]!.findAll('.field-error').map((found) => found.text())
    expect(errorsOf(0)).toEqual([])
    expect(itemRows(wrapper)[1]!.find('.quote-item__name .field-error').text()).toBe(t('errors.fields.too_big'))
    expect(errorsOf(1)).toHaveLength(1)
    expect(itemRows(wrapper)[2]!.find('.quote-item__quantity .field-error').text()).toBe(t('errors.fields.too_small'))
    expect(errorsOf(2)).toHaveLength(1)
    expect(wrapper.find('input[name=needed_by]').element.closest('.field')!.textContent).toContain(t('errors.fields.past'))
    expect(wrapper.find('select[name=organization_id]').element.closest('.field')!.textContent).toContain(
      t('errors.fields.invalid_value'),
    )
    expect(wrapper.find('.form-error').text()).toBe('Check the form')
    expect(itemRows(wrapper)[2]!.find<HTMLInputElement>('input[type=text]').element.value).toBe('Salt')
    expect(router.currentRoute.value.name).toBe('admin-quote-new')
  })

  it('from a solution: no client asked or loaded, never sent, and back to the solution', async () => {
    const { wrapper, router, sent } = await mountScreen(QuoteForm, '/en/admin/quotes/new?solution=SOL1', server())
    expect(wrapper.find('select[name=organization_id]').exists()).toBe(false)
    await fillItem(wrapper, 0, 'Cement', '40')
    await wrapper.find('select[name=delivery_city_id]').setValue('C1')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(calls(sent)).toEqual(['GET /reference/states', 'POST /solution-requests/SOL1/quote-requests'])
    expect(sent[1]!.body).not.toHaveProperty('organization_id')
    expect(router.currentRoute.value.fullPath).toBe('/en/admin/solutions/SOL1')
  })

  it('a client organization has no client field and lands on its own route', async () => {
    const { wrapper, router, sent } = await mountScreen(QuoteForm, '/en/quotes/new', server(), 'organization')
    expect(wrapper.find('select[name=organization_id]').exists()).toBe(false)
    await fillItem(wrapper, 0, 'Rice', '1')
    await wrapper.find('select[name=delivery_city_id]').setValue('C1')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(calls(sent)).toEqual(['GET /reference/states', 'POST /quote-requests'])
    expect(router.currentRoute.value.fullPath).toBe('/en/quotes/Q9')
  })

  it('when the states fail the clients are not asked for; when only the clients fail, "—" stays alone', async () => {
    const noStates = await mountScreen(QuoteForm, '/en/admin/quotes/new', (request) =>
      request.path === '/reference/states' ? answer(500, {}) : server()(request),
    )
    expect(calls(noStates.sent)).toEqual(['GET /reference/states'])
    expect(noStates.wrapper.find('select[name=delivery_city_id]').findAll('option')).toHaveLength(1)
    noStates.wrapper.unmount()

    const noClients = await mountScreen(QuoteForm, '/en/admin/quotes/new', (request) =>
      request.path.startsWith('/users?') ? 'offline' : server()(request),
    )
    expect(noClients.wrapper.find('select[name=organization_id]').findAll('option').map((o) => o.text())).toEqual(['—'])
    expect(noClients.wrapper.find('select[name=delivery_city_id]').findAll('option')).toHaveLength(3)
  })
})

import { describe, expect, it, vi } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { hooks } from '@/core/hooks'
import { i18n } from '@/i18n'
import { answer, calls, freshScreenEachTest, numberFaults, type SentRequest, t } from '@/core/testing'
import { answerDialog, button, question } from '@/screens/procurement/testing'
import { mountSolutions, solution } from './testing'

// The payment box is its own piece; here only its signal counts.
vi.mock('@/screens/payments/PaymentBox.vue', async () => ({
  default: (await import('@/screens/payments/FakePaymentBox')).FakePaymentBox,
}))

freshScreenEachTest()

type Reply = (request: SentRequest) => Response | Promise<Response>

/** A server holding solution S1 as `record()` gives it now; `posts` answers the actions (204 by default). */
function server(record: () => object, posts: Reply = () => answer(204)) {
  return (request: SentRequest) => {
    if (request.method === 'GET' && request.path === '/solution-requests/S1') return answer(200, { data: record() })
    return posts(request)
  }
}

const open = (record: object, posts?: Reply, role = 'admin') =>
  mountSolutions(role === 'admin' ? '/en/admin/solutions/S1' : '/en/solutions/S1', server(() => record, posts), role)

const posted = (sent: SentRequest[]) => sent.filter((request) => request.method === 'POST')
const lines = (wrapper: VueWrapper, selector: string) =>
  wrapper.findAll(selector).map((found) => found.text().replace(/\s+/g, ' ').trim())
const field = (wrapper: VueWrapper, name: string) => wrapper.find(`[name=${name}]`).element as HTMLInputElement

describe('solution detail: what it shows', () => {
  it('staff: number and status, the request, the offer, the history in the order received', async () => {
    const { wrapper, sent } = await open(solution())
    expect(calls(sent)).toEqual(['GET /solution-requests/S1'])
    expect(wrapper.find('h1').text()).toBe('#5001')
    expect(wrapper.find('.solution__head .chip').text()).toBe('Offer ready')
    expect(lines(wrapper, '.solution__request p')).toEqual([
      'Cement, 40 bags Steel bars, 2 tonnes',
      `${t('solutions.city')}: Bahri`,
      `${t('quotes.neededBy')}: 30/12/2026`,
      `${t('orders.client')}: Nile Traders — +249911111111`,
    ])
    // The description keeps its line breaks.
    expect(wrapper.find('.solution__description').text()).toContain('bags\nSteel')
    expect(lines(wrapper, '.solution__offer p')).toEqual(['1,500.5 SDG', 'Delivery included'])
    expect(lines(wrapper, '.history li')).toEqual([
      '14/12/2026, 10:00:00 — Sent',
      '14/12/2026, 11:00:00 — Being priced',
      '14/12/2026, 12:30:00 — Offer ready',
    ])
  })

  it('in Arabic the city is the Arabic one; a record without date, client or offer leaves those lines out', async () => {
    i18n.global.locale.value = 'ar'
    const { wrapper } = await mountSolutions(
      '/ar/solutions/S1',
      server(() => solution({ needed_by: null, organization: undefined, offer_amount: '', currency: undefined, status: 'pricing' })),
      'organization',
    )
    expect(lines(wrapper, '.solution__request p').slice(1)).toEqual([`${t('solutions.city')}: بحري`])
    expect(wrapper.find('.solution__offer').exists()).toBe(false)
  })

  it.each([
    ['submitted', {}],
    ['offered', {}],
    ['in_progress', { delivery_orders: [], quote_requests: [] }],
    ['completed', { offer_amount: 900, currency: 'USD' }],
  ])('an empty action list (%s) shows no control at all', async (status, extra) => {
    const { wrapper } = await open(solution({ status, actions: [], ...extra }))
    expect(wrapper.findAll('button, form, input, select, textarea, a.button')).toHaveLength(0)
    expect(wrapper.find('.solution__shipments').exists()).toBe(false)
    expect(wrapper.find('.solution__quotes').exists()).toBe(false)
  })

  it('an offer the user may not answer shows its amount and note without buttons', async () => {
    const { wrapper } = await open(solution({ actions: ['offer', 'add_quote_request'] }))
    const section = wrapper.find('.solution__offer')
    expect(lines(wrapper, '.solution__offer p')).toEqual(['1,500.5 SDG', 'Delivery included'])
    expect(section.findAll('button')).toHaveLength(0)
    expect(section.text()).not.toContain(t('fleet.phoneAnswer'))
  })

  it('the phone-answer line is for staff; the client answers its own offer without it', async () => {
    const staffView = await open(solution({ actions: ['accept'] }))
    expect(staffView.wrapper.find('.solution__offer').text()).toContain(t('fleet.phoneAnswer'))
    expect(lines(staffView.wrapper, '.solution__offer button')).toEqual([t('solutions.accept'), t('solutions.decline')])
    staffView.wrapper.unmount()

    const client = await open(solution({ actions: ['accept'] }), undefined, 'organization')
    expect(client.wrapper.find('.solution__offer').text()).not.toContain(t('fleet.phoneAnswer'))
    expect(lines(client.wrapper, '.solution__offer button')).toEqual([t('solutions.accept'), t('solutions.decline')])
  })

  it('a failed load shows its error at the top', async () => {
    const { wrapper } = await mountSolutions('/en/admin/solutions/S1', () =>
      answer(404, { error: { code: 'NOT_FOUND', message: 'No such request' } }),
    )
    expect(wrapper.find('.form-error').text()).toBe('No such request')
    expect(wrapper.find('h1').exists()).toBe(false)
  })
})

describe('solution detail: shipments and supplier quotes', () => {
  const orders = [
    { id: 'D1', number: 7001, status: 'delivered' },
    { id: 'D2', number: 7002, status: 'available' },
  ]
  const quotes = [{ id: 'Q1', number: 4001, status: 'awarded' }]

  it.each([
    ['neither linked records nor the actions', {}, [], false, false],
    ['shipments only', { delivery_orders: orders }, [], true, false],
    ['the add actions only', {}, ['add_delivery', 'add_quote_request'], true, true],
    ['quote requests only', { quote_requests: quotes }, [], false, true],
    ['no quote_requests member', { quote_requests: undefined }, [], false, false],
  ])('sections with %s', async (_, extra, actions, shipments, supplierQuotes) => {
    const { wrapper } = await open(solution({ status: 'in_progress', actions, ...extra }))
    expect(wrapper.find('.solution__shipments').exists()).toBe(shipments)
    expect(wrapper.find('.solution__quotes').exists()).toBe(supplierQuotes)
  })

  it('staff: each record links to its screen with its status; the add links carry this solution', async () => {
    const { wrapper } = await open(
      solution({
        status: 'in_progress',
        actions: ['add_delivery', 'add_quote_request', 'complete'],
        delivery_orders: orders,
        quote_requests: quotes,
      }),
    )
    const shipments = wrapper.find('.solution__shipments')
    expect(shipments.find('h2').text()).toBe(t('solutions.shipments'))
    expect(shipments.findAll('li a').map((link) => [link.attributes('href'), link.text()])).toEqual([
      ['/en/admin/orders/D1', '#7001'],
      ['/en/admin/orders/D2', '#7002'],
    ])
    expect(shipments.findAll('li .chip').map((chip) => chip.text())).toEqual(['Delivered', 'Looking for a driver'])
    const addShipment = shipments.find('a.button')
    expect(addShipment.text()).toBe(t('solutions.addShipment'))
    expect(addShipment.attributes('href')).toBe('/en/admin/orders/new?solution=S1')

    const supplierQuotes = wrapper.find('.solution__quotes')
    expect(supplierQuotes.find('p').text()).toBe(t('solutions.quotesInternal'))
    expect(supplierQuotes.find('li a').attributes('href')).toBe('/en/admin/quotes/Q1')
    expect(supplierQuotes.find('li .chip').text()).toBe(t('quotes.status.awarded'))
    const addQuote = supplierQuotes.find('a.button')
    expect(addQuote.text()).toBe(t('solutions.addQuote'))
    expect(addQuote.attributes('href')).toBe('/en/admin/quotes/new?solution=S1')
  })

  it("the client's shipments open on its own order route", async () => {
    const { wrapper } = await open(
      solution({ status: 'in_progress', delivery_orders: orders, quote_requests: undefined }),
      undefined,
      'organization',
    )
    expect(wrapper.findAll('.solution__shipments li a').map((link) => link.attributes('href'))).toEqual([
      '/en/orders/D1',
      '/en/orders/D2',
    ])
    expect(wrapper.find('.solution__shipments a.button').exists()).toBe(false)
  })
})

describe('solution detail: actions', () => {
  it.each([
    ['price', 'submitted', 'solutions.price', 'pricing'],
    ['start', 'payment_confirmed', 'solutions.start', 'in_progress'],
    ['complete', 'in_progress', 'solutions.complete', 'completed'],
  ])('%s: the one button shown, a status move to it, then the record again', async (action, status, label, to) => {
    const { wrapper, sent } = await open(solution({ status, actions: [action] }))
    expect(lines(wrapper, '.solution__steps button')).toEqual([t(label)])
    await button(wrapper, t(label)).trigger('click')
    await flushPromises()
    expect(calls(sent).slice(1)).toEqual(['POST /solution-requests/S1/status', 'GET /solution-requests/S1'])
    expect(sent[1]!.body).toEqual({ to })
  })

  it('a refused action shows its message under the header and the record as it now is', async () => {
    let record = solution({ status: 'in_progress', actions: ['complete'], delivery_orders: [{ id: 'D2', number: 7002, status: 'taken' }] })
    const { wrapper } = await mountSolutions(
      '/en/admin/solutions/S1',
      server(
        () => record,
        () => {
          // Somebody finished it meanwhile.
          record = solution({ status: 'completed', actions: [] })
          return answer(409, { error: { code: 'SOLUTION_SHIPMENTS_OPEN', message: 'Shipment #7002 is still under way' } })
        },
      ),
    )
    await button(wrapper, t('solutions.complete')).trigger('click')
    await flushPromises()
    expect(wrapper.find('.solution__head + .form-error').text()).toBe('Shipment #7002 is still under way')
    expect(wrapper.find('.solution__head .chip').text()).toBe('Completed')
    expect(wrapper.findAll('button')).toHaveLength(0)
  })

  it('accept asks with the amount shown, then sends the amount exactly as received', async () => {
    const { wrapper, sent } = await open(solution({ actions: ['accept'] }))
    await button(wrapper, t('solutions.accept')).trigger('click')
    expect(question()).toBe('Accept the offer of 1,500.5 SDG?')
    await answerDialog(true)
    expect(calls(posted(sent))).toEqual(['POST /solution-requests/S1/accept'])
    expect(posted(sent)[0]!.body).toEqual({ amount: '1500.50' })
    expect(calls(sent).at(-1)).toBe('GET /solution-requests/S1')
  })

  it('decline asks first and sends an empty object; "no" sends nothing', async () => {
    const { wrapper, sent } = await open(solution({ actions: ['accept'] }))
    await button(wrapper, t('solutions.decline')).trigger('click')
    expect(question()).toBe(t('solutions.confirmDecline'))
    await answerDialog(false)
    await button(wrapper, t('solutions.accept')).trigger('click')
    await answerDialog(false)
    expect(posted(sent)).toEqual([])

    await button(wrapper, t('solutions.decline')).trigger('click')
    await answerDialog(true)
    expect(calls(posted(sent))).toEqual(['POST /solution-requests/S1/decline'])
    expect(posted(sent)[0]!.body).toEqual({})
  })

  it('an offer changed meanwhile: accept refused, the new offer shown and asked for next time', async () => {
    let record = solution({ actions: ['accept'] })
    const { wrapper, sent } = await mountSolutions(
      '/en/admin/solutions/S1',
      server(
        () => record,
        (request) => {
          if ((request.body as { amount: unknown }).amount === '1500.50') {
            record = solution({ actions: ['accept'], offer_amount: 1800, offer_note: null })
            return answer(409, { error: { code: 'OFFER_CHANGED', message: 'The offer has changed' } })
          }
          return answer(204)
        },
      ),
    )
    await button(wrapper, t('solutions.accept')).trigger('click')
    await answerDialog(true)
    expect(wrapper.find('.form-error').text()).toBe('The offer has changed')
    expect(lines(wrapper, '.solution__offer p')[0]).toBe('1,800 SDG')

    await button(wrapper, t('solutions.accept')).trigger('click')
    expect(question()).toBe('Accept the offer of 1,800 SDG?')
    await answerDialog(true)
    expect(posted(sent).map((request) => request.body)).toEqual([{ amount: '1500.50' }, { amount: 1800 }])
  })

  it('the offer form opens with the current offer (1500.50 reads 1500.5) and sends a number', async () => {
    const { wrapper, sent } = await open(solution({ currency: 'USD', actions: ['offer', 'accept', 'add_quote_request'] }))
    const form = wrapper.find('.solution__offer-form')
    expect(form.find('h2').text()).toBe(t('fleet.changeOffer'))
    expect(field(wrapper, 'amount').value).toBe('1500.5')
    expect(field(wrapper, 'currency').value).toBe('USD')
    expect(field(wrapper, 'note').value).toBe('Delivery included')
    expect(await numberFaults(form.find('[name=amount]'), ['0.99', '1', '1000000000', '1000000001', '1.001'])).toEqual([
      'too_small',
      '',
      '',
      'too_big',
      'not_multiple_of',
    ])

    await form.find('[name=amount]').setValue('1750.25')
    await form.find('[name=currency]').setValue('SDG')
    await form.trigger('submit')
    await flushPromises()
    expect(calls(posted(sent))).toEqual(['POST /solution-requests/S1/offer'])
    expect(posted(sent)[0]!.body).toEqual({ amount: 1750.25, currency: 'SDG', note: 'Delivery included' })
  })

  it('without an offer the form is "Send offer", empty in SDG, and an empty note is left out', async () => {
    const { wrapper, sent } = await open(
      solution({ status: 'pricing', offer_amount: undefined, currency: undefined, offer_note: undefined, actions: ['offer'] }),
    )
    const form = wrapper.find('.solution__offer-form')
    expect(form.find('h2').text()).toBe(t('fleet.makeOffer'))
    expect(field(wrapper, 'amount').value).toBe('')
    expect(field(wrapper, 'currency').value).toBe('SDG')
    await form.find('[name=amount]').setValue('2000')
    await form.trigger('submit')
    await flushPromises()
    expect(posted(sent)[0]!.body).toEqual({ amount: 2000, currency: 'SDG' })
  })

  it("a refused offer shows the note's error at the note and keeps what was typed", async () => {
    const refusal = answer(422, { error: { code: 'VALIDATION', message: 'Check the form', fields: { note: 'too_big' } } })
    const { wrapper } = await open(solution({ actions: ['offer'] }), () => refusal)
    const form = wrapper.find('.solution__offer-form')
    await form.find('[name=amount]').setValue('99.9')
    await form.find('[name=note]').setValue('A long note')
    await form.trigger('submit')
    await flushPromises()
    expect(field(wrapper, 'note').closest('.field')!.querySelector('.field-error')!.textContent).toBe(
      t('errors.fields.too_big'),
    )
    expect(field(wrapper, 'amount').value).toBe('99.9')
    expect(field(wrapper, 'note').value).toBe('A long note')
  })

  it('a second press while an action runs sends nothing more', async () => {
    let release!: () => void
    const held = new Promise<void>((resolve) => (release = resolve))
    const { wrapper, sent } = await open(solution({ status: 'submitted', actions: ['price'] }), async () => {
      await held
      return answer(204)
    })
    const price = button(wrapper, t('solutions.price'))
    price.element.click()
    price.element.click()
    release()
    await flushPromises()
    expect(calls(posted(sent))).toEqual(['POST /solution-requests/S1/status'])
  })

  it('the payment box shows with a charge, and an upload loads the record again', async () => {
    const charge = { id: 'C1', status: 'unpaid', amount: 1500.5, currency: 'SDG', can_pay: true, payments: [] }
    const { wrapper, sent } = await open(solution({ status: 'accepted', charge }))
    await wrapper.find('.fake-upload').trigger('click')
    await flushPromises()
    expect(calls(sent)).toEqual(['GET /solution-requests/S1', 'GET /solution-requests/S1'])
  })

  it('the attachment opens through its stored address', async () => {
    const opened: string[] = []
    hooks.openUrl = async (url) => void opened.push(url)
    const { wrapper, sent } = await open(solution({ attachment_file_id: 'F1' }), (request) =>
      request.path === '/files/F1' ? answer(200, { data: { url: '/files/F1/raw?sig=1' } }) : answer(404),
    )
    await button(wrapper, t('fleet.viewAttachment')).trigger('click')
    await flushPromises()
    expect(calls(sent).at(-1)).toBe('GET /files/F1')
    expect(opened).toHaveLength(1)
    expect(opened[0]).toMatch(/\/files\/F1\/raw\?sig=1$/)
  })
})

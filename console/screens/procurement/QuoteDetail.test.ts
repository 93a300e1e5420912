import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { answer, calls, resetCore, type SentRequest } from '@/core/testing'
import QuoteDetail from './QuoteDetail.vue'
import { answerDialog, button, mountScreen, question, t } from './testing'

beforeEach(() => resetCore('en'))
afterEach(() => {
  document.body.innerHTML = ''
  resetCore()
})

const items = [
  { id: 'I1', name: 'Rice', quantity: '10', unit: 'kg' },
  { id: 'I2', name: 'Oil', quantity: 2, unit: 'carton' },
]

function request(extra: object = {}) {
  return {
    id: 'Q1',
    number: 1007,
    status: 'open',
    items,
    city_ar: 'بحري',
    city_en: 'Bahri',
    needed_by: '2026-12-30',
    notes: 'Gate 3\nafter noon',
    organization: { name: 'Nile Traders', phone: '0912345678' },
    ...extra,
  }
}

function supplierQuote(id: string, name: string, total: string | number | null, currency = 'SDG', extra: object = {}) {
  return {
    id,
    supplier: { id: `S-${id}`, name, city_ar: 'أمدرمان', city_en: 'Omdurman', phone: '0911111111' },
    status: total === null ? 'invited' : 'quoted',
    total,
    currency,
    lines: total === null ? [] : [{ item_id: 'I1', unit_price: '100', line_total: '1000' }],
    ...extra,
  }
}

const directory = [
  { id: 'C1', supplier_id: 'S-A', company_name: 'Alpha Foods', category: 'food_supplies', state_ar: '', state_en: 'Khartoum', city_ar: '', city_en: 'Bahri' },
  { id: 'C2', supplier_id: 'S-N', company_name: 'Nile Grains', category: 'food_supplies', state_ar: '', state_en: 'Khartoum', city_ar: '', city_en: 'Bahri' },
  { id: 'C3', supplier_id: 'S-T', company_name: 'Tech Hub', category: 'it_services', state_ar: '', state_en: 'Khartoum', city_ar: '', city_en: 'Khartoum' },
]

interface World {
  request: object
  quotes: object[]
  post?: (request: SentRequest) => Response
}

function server(world: World) {
  return (sent: SentRequest) => {
    if (sent.method === 'GET' && sent.path === '/quote-requests/Q1') return answer(200, { data: world.request })
    if (sent.method === 'GET' && sent.path === '/quote-requests/Q1/quotes') return answer(200, { data: world.quotes })
    if (sent.method === 'GET' && sent.path.startsWith('/public/suppliers')) {
      return answer(200, { data: directory, meta: { total: 3, per_page: 100 } })
    }
    return world.post?.(sent) ?? answer(204)
  }
}

const cards = (wrapper: VueWrapper) => wrapper.findAll('.compare-quote')

describe('quote request detail for staff', () => {
  it('loads the request, its quotes and the directory; shows items, delivery, notes and client', async () => {
    const { wrapper, sent } = await mountScreen(QuoteDetail, '/en/admin/quotes/Q1', server({ request: request(), quotes: [] }))
    expect(calls(sent)).toEqual([
      'GET /quote-requests/Q1',
      'GET /quote-requests/Q1/quotes',
      'GET /public/suppliers?per_page=100',
    ])
    expect(wrapper.find('h1').text()).toBe('#1007')
    expect(wrapper.findAll('.quote__items li').map((li) => li.text())).toEqual(['Rice — 10 Kg', 'Oil — 2 Carton'])
    expect(wrapper.find('.quote__delivery').text()).toBe('Delivery city: Bahri · 30/12/2026')
    expect(wrapper.find('.quote__client').text()).toBe('Client organization: Nile Traders — 0912345678')
    // No supplier quote yet: no comparison.
    expect(wrapper.text()).not.toContain(t('quotes.compare'))
  })

  it('emphasises the cheapest total of each currency apart, the first on a tie; an unanswered quote never', async () => {
    const quotes = [
      supplierQuote('A', 'Alpha', '1200.00'),
      supplierQuote('U', 'Union', 900, 'USD'),
      supplierQuote('B', 'Beta', 1200),
      supplierQuote('N', 'Nobody yet', null),
      supplierQuote('C', 'Costly', '5000'),
    ]
    const { wrapper } = await mountScreen(QuoteDetail, '/en/admin/quotes/Q1', server({ request: request(), quotes }))
    const shown = cards(wrapper).map((card) => ({
      name: card.find('.compare-quote__who strong').text(),
      total: card.find('.compare-quote__total').exists() ? card.find('.compare-quote__total').text() : null,
      cheapest: card.find('.compare-quote__total--cheapest').exists(),
      award: card.findAll('button').some((found) => found.text() === t('quotes.award')),
      table: card.find('table').exists(),
    }))
    expect(shown).toEqual([
      { name: 'Alpha', total: '1,200 SDG', cheapest: true, award: true, table: true },
      { name: 'Union', total: '900 USD', cheapest: true, award: true, table: true },
      { name: 'Beta', total: '1,200 SDG', cheapest: false, award: true, table: true },
      { name: 'Nobody yet', total: null, cheapest: false, award: false, table: false },
      { name: 'Costly', total: '5,000 SDG', cheapest: false, award: true, table: true },
    ])
    expect(cards(wrapper)[3]!.text()).toContain(t('quotes.staffStatus.invited'))
    // One row per item; an item without a line reads "—" in its price cells.
    const rows = cards(wrapper)[0]!.findAll('tbody tr').map((row) => row.findAll('td').map((cell) => cell.text()))
    expect(rows).toEqual([
      ['Rice', '10 Kg', '100 SDG', '1,000 SDG'],
      ['Oil', '2 Carton', '—', '—'],
    ])
  })

  it('award asks with the supplier named; no sends nothing, yes posts the quote and reloads', async () => {
    const world: World = { request: request(), quotes: [supplierQuote('A', 'Alpha', '100'), supplierQuote('B', 'Beta', '90')] }
    const { wrapper, sent } = await mountScreen(QuoteDetail, '/en/admin/quotes/Q1', server(world))
    const before = sent.length
    await cards(wrapper)[1]!.find('button.primary').trigger('click')
    expect(question()).toBe('Award this request to Beta?')
    await answerDialog(false)
    expect(sent).toHaveLength(before)

    world.post = () => {
      world.request = request({ status: 'awarded' })
      world.quotes = [
        supplierQuote('A', 'Alpha', '100', 'SDG', { status: 'not_awarded' }),
        supplierQuote('B', 'Beta', '90', 'SDG', { status: 'awarded' }),
      ]
      return answer(204)
    }
    await cards(wrapper)[1]!.find('button.primary').trigger('click')
    await answerDialog(true)
    expect(calls(sent.slice(before))).toEqual([
      'POST /quote-requests/Q1/award',
      'GET /quote-requests/Q1',
      'GET /quote-requests/Q1/quotes',
    ])
    expect(sent[before]!.body).toEqual({ quote_id: 'B' })
    expect(wrapper.text()).toContain(t('quotes.staffStatus.awarded'))
    // Awarded: no more award, sending or closing.
    expect(wrapper.findAll('button').map((found) => found.text())).toEqual([])
    expect(wrapper.find('.invite').exists()).toBe(false)
  })

  it('sending offers the category without the suppliers already asked; a failure keeps the ticks and reloads', async () => {
    const world: World = {
      request: request({ status: 'submitted' }),
      quotes: [supplierQuote('x', 'Nile Grains', null, 'SDG', { supplier: { ...supplierQuote('x', '', null).supplier, id: 'S-N', name: 'Nile Grains' } })],
      post: () => answer(409, { error: { code: 'QUOTE_STATE', message: 'Changed meanwhile' } }),
    }
    const { wrapper, sent } = await mountScreen(QuoteDetail, '/en/admin/quotes/Q1', server(world))
    const offered = () => wrapper.findAll('.invite__choice').map((choice) => `${choice.find('span > span').text()} | ${choice.find('.muted').text()}`)
    expect(offered()).toEqual(['Alpha Foods | Food supplies · Bahri', 'Tech Hub | IT services · Khartoum'])
    expect(wrapper.find('.invite select').attributes('aria-label')).toBe(t('suppliers.anyCategory'))
    expect(wrapper.find('.invite').text()).not.toContain(t('quotes.suppliers'))
    const send = () => wrapper.find('.invite button[type=submit]')
    expect(send().text()).toBe(`${t('quotes.invite')} (0)`)
    expect(send().attributes('disabled')).toBeDefined()

    await wrapper.find('.invite select').setValue('it_services')
    expect(offered()).toEqual(['Tech Hub | IT services · Khartoum'])
    await wrapper.find('.invite select').setValue('food_supplies')
    await wrapper.find('.invite input[type=checkbox]').setValue(true)
    expect(send().text()).toBe(`${t('quotes.invite')} (1)`)

    const before = sent.length
    await wrapper.find('.invite').trigger('submit')
    await flushPromises()
    expect(calls(sent.slice(before))).toEqual([
      'POST /quote-requests/Q1/send',
      'GET /quote-requests/Q1',
      'GET /quote-requests/Q1/quotes',
    ])
    expect(sent[before]!.body).toEqual({ supplier_ids: ['S-A'] })
    expect(wrapper.find('.form-error').text()).toBe('Changed meanwhile')
    expect((wrapper.find('.invite input[type=checkbox]').element as HTMLInputElement).checked).toBe(true)

    world.post = () => {
      world.quotes = [...world.quotes, supplierQuote('y', 'Alpha Foods', null, 'SDG', { supplier: { ...supplierQuote('y', '', null).supplier, id: 'S-A' } })]
      return answer(200, { data: world.quotes })
    }
    await wrapper.find('.invite').trigger('submit')
    await flushPromises()
    expect(offered()).toEqual([])
    expect(wrapper.find('.invite__none').text()).toBe(t('suppliers.none'))
    expect(send().text()).toBe(`${t('quotes.invite')} (0)`)
  })

  it.each([
    ['back to the category of the ticks', 'food_supplies', ['S-A', 'S-N'], ['S-A', 'S-N']],
    ['to all categories', '', ['S-A', 'S-N'], ['S-A', 'S-N']],
    ['to another category', 'it_services', [], []],
  ])('ticks outlive a change of category; switched %s, those on show are ticked and sent', async (_, last, shownTicked, body) => {
    const world: World = { request: request({ status: 'submitted' }), quotes: [], post: () => answer(200, { data: [] }) }
    const { wrapper, sent } = await mountScreen(QuoteDetail, '/en/admin/quotes/Q1', server(world))
    const select = wrapper.find('.invite select')
    await select.setValue('food_supplies')
    for (const box of wrapper.findAll('.invite input[type=checkbox]')) await box.setValue(true)
    await select.setValue('it_services')
    await select.setValue(last)
    const ticked = wrapper
      .findAll<HTMLInputElement>('.invite input[type=checkbox]')
      .filter((box) => box.element.checked)
      .map((box) => box.element.value)
    expect(ticked).toEqual(shownTicked)
    expect(wrapper.find('.invite button[type=submit]').text()).toBe(`${t('quotes.invite')} (${body.length})`)

    const before = sent.length
    await wrapper.find('.invite').trigger('submit')
    await flushPromises()
    expect(sent.slice(before).filter((one) => one.method === 'POST').map((one) => one.body)).toEqual(
      body.length ? [{ supplier_ids: body }] : [],
    )
  })

  it('close asks first, posts an empty object and reloads', async () => {
    const world: World = { request: request({ status: 'submitted' }), quotes: [] }
    const { wrapper, sent } = await mountScreen(QuoteDetail, '/en/admin/quotes/Q1', server(world))
    world.post = () => {
      world.request = request({ status: 'closed' })
      return answer(204)
    }
    await button(wrapper, t('quotes.close')).trigger('click')
    expect(question()).toBe(t('quotes.confirmClose'))
    await answerDialog(true)
    const post = sent.find((found) => found.method === 'POST')!
    expect(post.path).toBe('/quote-requests/Q1/close')
    expect(post.body).toEqual({})
    expect(wrapper.find('.quote__head').text()).toContain(t('quotes.status.closed'))
    expect(wrapper.text()).not.toContain(t('quotes.close'))
  })

  it('a failed first load shows its error and nothing else', async () => {
    const { wrapper } = await mountScreen(QuoteDetail, '/en/admin/quotes/Q1', () =>
      answer(404, { error: { code: 'NOT_FOUND', message: 'Not found' } }),
    )
    expect(wrapper.find('[role=alert]').text()).toBe('Not found')
    expect(wrapper.find('h1').exists()).toBe(false)
  })
})

describe('quote request detail for other roles', () => {
  const own = {
    status: 'quoted',
    total: '1050',
    currency: 'USD',
    note: 'Delivery in two days',
    lines: [
      { item_id: 'I1', unit_price: '100', line_total: '1000' },
      { item_id: 'I2', unit_price: '25', line_total: '50' },
    ],
  }

  it('a supplier prices each item with a running total; saving puts one line per item and reloads', async () => {
    const world: World = { request: request({ organization: undefined, my_quote: { status: 'invited', total: null } }), quotes: [] }
    const { wrapper, sent } = await mountScreen(QuoteDetail, '/en/quotes/Q1', server(world), 'supplier')
    expect(calls(sent)).toEqual(['GET /quote-requests/Q1'])
    expect(wrapper.find('.quote__head').text()).toContain(t('quotes.quoteStatus.invited'))
    const labels = wrapper.findAll('.my-quote .field-label').map((label) => label.text())
    expect(labels.slice(1, 3)).toEqual(['Unit price — Rice (10 Kg)', 'Unit price — Oil (2 Carton)'])
    expect(button(wrapper, t('quotes.submit')).exists()).toBe(true)

    await wrapper.find('select[name=currency]').setValue('USD')
    await wrapper.find('input[name="lines.0.unit_price"]').setValue('0.1')
    await wrapper.find('input[name="lines.1.unit_price"]').setValue('0.35')
    expect(wrapper.find('.my-quote__total').text()).toBe('Total: 1.7 USD')

    world.post = () => {
      world.request = request({ organization: undefined, my_quote: own })
      return answer(204)
    }
    await wrapper.find('.my-quote').trigger('submit')
    await flushPromises()
    const put = sent.find((found) => found.method === 'PUT')!
    expect(put.path).toBe('/quote-requests/Q1/my-quote')
    expect(put.body).toEqual({
      currency: 'USD',
      lines: [
        { item_id: 'I1', unit_price: 0.1 },
        { item_id: 'I2', unit_price: 0.35 },
      ],
    })
    expect(calls(sent).at(-1)).toBe('GET /quote-requests/Q1')
    expect(wrapper.find('.my-quote [role=status]').text()).toBe(t('account.saved'))
    // Prefilled from the saved quote, which now has a total.
    expect((wrapper.find('input[name="lines.1.unit_price"]').element as HTMLInputElement).value).toBe('25')
    expect(button(wrapper, t('quotes.update')).exists()).toBe(true)
  })

  it('a failed quote keeps the prices and does not reload', async () => {
    const world: World = {
      request: request({ my_quote: { status: 'invited', total: null } }),
      quotes: [],
      post: () => answer(422, { error: { code: 'VALIDATION', message: 'Check', fields: { 'lines.1.unit_price': 'too_small' } } }),
    }
    const { wrapper, sent } = await mountScreen(QuoteDetail, '/en/quotes/Q1', server(world), 'supplier')
    await wrapper.find('input[name="lines.0.unit_price"]').setValue('5')
    await wrapper.find('input[name="lines.1.unit_price"]').setValue('0.5')
    await wrapper.find('.my-quote').trigger('submit')
    await flushPromises()
    expect(calls(sent).at(-1)).toBe('PUT /quote-requests/Q1/my-quote')
    expect(wrapper.find('input[name="lines.1.unit_price"]').element.closest('.field')!.textContent).toContain(t('errors.fields.too_small'))
    expect((wrapper.find('input[name="lines.0.unit_price"]').element as HTMLInputElement).value).toBe('5')
  })

  it('after the award a supplier sees its total and note; the client only the line about the result', async () => {
    const done = await mountScreen(
      QuoteDetail,
      '/en/quotes/Q1',
      server({ request: request({ status: 'awarded', my_quote: { ...own, status: 'awarded' } }), quotes: [] }),
      'supplier',
    )
    expect(done.wrapper.find('form').exists()).toBe(false)
    expect(done.wrapper.findAll('.quote__own p').map((line) => line.text())).toEqual(['Total: 1,050 USD', 'Delivery in two days'])
    expect(done.wrapper.find('.quote__head').text()).toContain(t('quotes.quoteStatus.awarded'))
    done.wrapper.unmount()

    const client = await mountScreen(QuoteDetail, '/en/quotes/Q1', server({ request: request(), quotes: [] }), 'organization')
    expect(calls(client.sent)).toEqual(['GET /quote-requests/Q1'])
    expect(client.wrapper.find('.notice').text()).toBe(t('quotes.clientNote'))
    expect(client.wrapper.find('form').exists()).toBe(false)
    expect(client.wrapper.findAll('button')).toHaveLength(0)
  })
})

import { describe, expect, it } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { answer, calls, freshScreenEachTest, type SentRequest } from '@/core/testing'
import QuoteList from './QuoteList.vue'
import Supplier from './Supplier.vue'
import Suppliers from './Suppliers.vue'
import { mountScreen, t } from './testing'

freshScreenEachTest()

function row(id: string, extra: object = {}) {
  return {
    id,
    number: 1000 + Number(id),
    status: 'open',
    created_at: '2026-03-07T10:00:00Z',
    items: [{ name: 'Rice' }, { name: 'Oil' }],
    organization: { name: 'Nile Traders' },
    quoted: 1,
    invited: 3,
    city_ar: 'بحري',
    city_en: 'Bahri',
    ...extra,
  }
}

const page = (rows: object[], total = rows.length, perPage = 20) =>
  answer(200, { data: rows, meta: { total, per_page: perPage } })

describe('quote list', () => {
  it("starts from the query's status; a filter change goes back to page 1", async () => {
    const { wrapper, sent } = await mountScreen(QuoteList, '/en/admin/quotes?status=submitted', () => page([row('1')], 45))
    expect((wrapper.find('select').element as HTMLSelectElement).value).toBe('submitted')
    await wrapper.findAll('.pager button')[1]!.trigger('click')
    await flushPromises()
    await wrapper.find('select').setValue('')
    await flushPromises()
    expect(calls(sent)).toEqual([
      'GET /quote-requests?page=1&status=submitted',
      'GET /quote-requests?page=2&status=submitted',
      'GET /quote-requests?page=1',
    ])
  })

  it('staff cards: number, status, time, items, client or "Created by staff", counts and city', async () => {
    const { wrapper } = await mountScreen(QuoteList, '/en/admin/quotes', () =>
      page([row('1'), row('2', { organization: null, status: 'submitted', quoted: 0, invited: 0 })]),
    )
    const [first, second] = wrapper.findAll('.quote-row')
    expect(first!.attributes('href')).toBe('/en/admin/quotes/1')
    expect(first!.find('.record-card__top').text()).toMatch(/^#1001\s*Collecting quotes\s*07\/03\/2026/)
    expect(first!.find('.record-card__line').text()).toBe('Rice، Oil')
    expect(first!.find('.record-card__facts').text().replace(/\s+/g, ' ')).toBe('Nile Traders · 1 of 3 have quoted · Bahri')
    expect(second!.find('.record-card__facts').text().replace(/\s+/g, ' ')).toBe(
      `${t('quotes.staffRequest')} · 0 of 0 have quoted · Bahri`,
    )
    expect(wrapper.find('a[href="/en/admin/catalogs"]').text()).toBe(t('suppliers.catalogs'))
    expect(wrapper.find('a[href="/en/admin/quotes/new"]').text()).toBe(t('quotes.request'))
  })

  it("a supplier sees its own quote's status and the city only, with no request button", async () => {
    const { wrapper } = await mountScreen(
      QuoteList,
      '/en/quotes',
      () => page([row('1', { organization: undefined, quoted: undefined, invited: undefined, my_quote: { status: 'invited' } })]),
      'supplier',
    )
    expect(wrapper.find('h1').text()).toBe(t('quotes.incoming'))
    const card = wrapper.find('.quote-row')
    expect(card.attributes('href')).toBe('/en/quotes/1')
    expect(card.text()).toContain(t('quotes.quoteStatus.invited'))
    expect(card.find('.record-card__facts').text()).toBe('Bahri')
    expect(wrapper.find('.quotes__links a').exists()).toBe(false)
  })

  it('an empty page says so', async () => {
    const { wrapper } = await mountScreen(QuoteList, '/en/admin/quotes', () => page([]))
    expect(wrapper.text()).toContain(t('quotes.none'))
  })
})

describe('supplier directory', () => {
  const states = [
    { id: 'ST1', name_ar: 'الخرطوم', name_en: 'Khartoum', cities: [{ id: 'C1', name_ar: 'بحري', name_en: 'Bahri' }] },
    { id: 'ST2', name_ar: 'الجزيرة', name_en: 'Gezira', cities: [{ id: 'C2', name_ar: 'مدني', name_en: 'Wad Madani' }] },
  ]
  const entry = {
    id: 'K1',
    supplier_id: 'S1',
    company_name: 'Alpha Foods',
    category: 'food_supplies',
    state_ar: 'الخرطوم',
    state_en: 'Khartoum',
    city_ar: 'بحري',
    city_en: 'Bahri',
    photo_url: '/files/P1/content',
  }
  const server = (request: SentRequest) =>
    request.path === '/reference/states' ? answer(200, { data: states }) : page([entry], 30, 12)

  it('filters in order; another state empties the city and goes back to page 1', async () => {
    const { wrapper, sent } = await mountScreen(Suppliers, '/en/admin/catalogs', server)
    const [category, state, city] = wrapper.findAll('.suppliers__filters select')
    expect(city!.attributes('disabled')).toBeDefined()
    await category!.setValue('food_supplies')
    await state!.setValue('ST1')
    await flushPromises()
    expect(city!.findAll('option').map((option) => option.text())).toEqual([t('suppliers.anyCity'), 'Bahri'])
    await city!.setValue('C1')
    await wrapper.findAll('.pager button')[1]!.trigger('click')
    await flushPromises()
    await state!.setValue('ST2')
    await flushPromises()
    expect((city!.element as HTMLSelectElement).value).toBe('')
    expect(calls(sent).filter((call) => call.includes('/public/suppliers'))).toEqual([
      'GET /public/suppliers?page=1&per_page=12',
      'GET /public/suppliers?page=1&per_page=12&category=food_supplies',
      'GET /public/suppliers?page=1&per_page=12&category=food_supplies&state_id=ST1',
      'GET /public/suppliers?page=1&per_page=12&category=food_supplies&state_id=ST1&city_id=C1',
      'GET /public/suppliers?page=2&per_page=12&category=food_supplies&state_id=ST1&city_id=C1',
      'GET /public/suppliers?page=1&per_page=12&category=food_supplies&state_id=ST2',
    ])
  })

  it('staff cards open the catalogue by its id; the public directory opens the supplier', async () => {
    const staffView = await mountScreen(Suppliers, '/en/admin/catalogs', server)
    const card = staffView.wrapper.find('.supplier-card')
    expect(staffView.wrapper.find('h1').text()).toBe(t('suppliers.catalogs'))
    expect(card.attributes('href')).toBe('/en/admin/catalogs/K1')
    expect(card.find('img').attributes('src')).toMatch(/\/files\/P1\/content$/)
    expect(card.find('.supplier-card__category').text()).toBe(t('categories.food_supplies'))
    expect(card.find('.supplier-card__place').text()).toBe('Khartoum · Bahri')
    staffView.wrapper.unmount()

    const open = await mountScreen(Suppliers, '/en/suppliers', server, 'organization')
    expect(open.wrapper.find('h1').text()).toBe(t('suppliers.title'))
    expect(open.wrapper.find('.supplier-card').attributes('href')).toBe('/en/suppliers/S1')
  })

  it('when the states fail the state filter offers "All states" alone; an empty page says so', async () => {
    const { wrapper } = await mountScreen(Suppliers, '/en/admin/catalogs', (request) =>
      request.path === '/reference/states' ? 'offline' : page([]),
    )
    expect(wrapper.findAll('.suppliers__filters select')[1]!.findAll('option')).toHaveLength(1)
    expect(wrapper.text()).toContain(t('suppliers.none'))
  })
})

describe('public supplier page', () => {
  it('shows the company, its place, years, catalogue and products; an unknown supplier its error', async () => {
    const found = {
      id: 'K1',
      supplier_id: 'S1',
      company_name: 'Alpha Foods',
      category: 'food_supplies',
      state_ar: 'الخرطوم',
      state_en: 'Khartoum',
      city_ar: 'بحري',
      city_en: 'Bahri',
      years: 12,
      catalog: { title: 'Grains', description: 'Dry goods' },
      products: [{ id: 'P1', name: 'Rice', unit: 'kg' }],
    }
    const { wrapper, sent } = await mountScreen(Supplier, '/en/suppliers/S1', () => answer(200, { data: found }), 'organization')
    expect(calls(sent)).toEqual(['GET /public/suppliers/S1'])
    expect(wrapper.find('h1').text()).toBe('Alpha Foods')
    expect(wrapper.find('.supplier__head .muted').text().replace(/\s+/g, ' ')).toBe('Food supplies · Khartoum · Bahri')
    expect(wrapper.text()).toContain('12 years in business')
    expect(wrapper.find('.supplier__catalog').text()).toContain('Grains')
    expect(wrapper.findAll('.product-card').map((card) => card.find('strong').text())).toEqual(['Rice'])
    expect(wrapper.findAll('h2').map((heading) => heading.text())).toEqual(['Grains'])
    wrapper.unmount()

    const missing = await mountScreen(Supplier, '/en/suppliers/S9', () =>
      answer(404, { error: { code: 'NOT_FOUND', message: 'Not found' } }),
    )
    expect(missing.wrapper.find('[role=alert]').text()).toBe('Not found')
  })
})

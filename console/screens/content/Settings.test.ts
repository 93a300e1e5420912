import { describe, expect, it } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import { i18n, type Locale } from '@/i18n'
import { answer, calls, fakeServer, freshScreenEachTest, type Handler, type SentRequest } from '@/core/testing'
import Settings from './Settings.vue'

freshScreenEachTest()

const t = (key: string) => i18n.global.t(key)

const settings = () => ({
  values: {
    commission_delivery: 10,
    commission_rental: '12.5',
    idle_minutes: 30,
    unpaid_hours: 24,
    driver_max_active: 3,
    no_driver_alert_hours: 2,
    min_android: '1.0.0',
    min_ios: '1.0.0',
    min_windows: '1.2.0',
  },
  delivery_categories: [
    { code: 'truck', base_fee: '500.00', per_km: 40, per_kg: null, max_weight_kg: 8000 },
    { code: 'motorbike', base_fee: 50, per_km: 5, per_kg: 1, max_weight_kg: 20 },
  ],
  bank_accounts: [
    { id: 'B1', bank_name: 'Bank of Khartoum', account_name: 'Dunvelo', account_number: '0012-55', currency: 'SDG', active: true },
    { id: 'B2', bank_name: 'Faisal Islamic', account_name: 'Dunvelo', account_number: '77-1', currency: 'USD', active: false },
  ],
  states: [
    {
      id: 'S1',
      name_ar: 'الخرطوم',
      name_en: 'Khartoum',
      active: true,
      cities: [{ id: 'C1', name_ar: 'بحري', name_en: 'Bahri', lat: 15.6, lng: 32.5, active: true }],
    },
    {
      id: 'S2',
      name_ar: 'الجزيرة',
      name_en: 'Gezira',
      active: true,
      cities: [{ id: 'C2', name_ar: 'ود مدني', name_en: 'Wad Madani', lat: 14.4, lng: 33.5, active: false }],
    },
  ],
})

const noContent = () => new Response(null, { status: 204 })

/** The screen at its address (with `query`), attached so dialogs and focus work. */
async function mountAt(query: Record<string, string> = {}) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:lang/admin/settings', name: 'admin-settings', component: Settings }],
  })
  await router.push({ name: 'admin-settings', params: { lang: 'en' }, query })
  const wrapper = mount(Settings, { global: { plugins: [router, i18n] }, attachTo: document.body })
  return { wrapper, router }
}

/** The screen over a server that answers GET /settings and `reply` for the rest. */
async function mountSettings(reply: Handler = noContent, locale: Locale = 'en', query: Record<string, string> = {}) {
  i18n.global.locale.value = locale
  const sent = fakeServer((request) =>
    request.method === 'GET' && request.path === '/settings' ? answer(200, { data: settings() }) : reply(request),
  )
  const { wrapper, router } = await mountAt(query)
  await flushPromises()
  return { wrapper, router, sent }
}

const writes = (sent: SentRequest[]) => sent.filter((request) => request.method !== 'GET')
const loads = (sent: SentRequest[]) => calls(sent).filter((call) => call === 'GET /settings')

async function openTab(wrapper: VueWrapper, label: string) {
  await wrapper.findAll('[role=tab]').find((tab) => tab.text() === label)!.trigger('click')
  await flushPromises()
  return wrapper.get('[role=tabpanel]:not([style*="display: none"])')
}

const dialog = () => document.querySelector<HTMLElement>('[role=dialog]')!

async function clickIn(within: ParentNode, label: string) {
  const button = [...within.querySelectorAll('button')].find((candidate) => candidate.textContent?.trim() === label)
  if (!button) throw new Error(`no button ${label}`)
  button.click()
  await flushPromises()
}

async function setIn(within: ParentNode, name: string, value: string) {
  const input = within.querySelector<HTMLInputElement | HTMLSelectElement>(`[name=${name}]`)!
  input.value = value
  input.dispatchEvent(new Event(input instanceof HTMLSelectElement ? 'change' : 'input'))
  await flushPromises()
}

async function submit(form: Element) {
  form.dispatchEvent(new Event('submit', { cancelable: true }))
  await flushPromises()
}

describe('settings tabs', () => {
  it('shows nothing but the heading until the settings arrive, then five tabs with General open', async () => {
    let release: () => void = () => {}
    const arrived = new Promise<void>((resolve) => (release = resolve))
    fakeServer(async () => {
      await arrived
      return answer(200, { data: settings() })
    })
    const { wrapper } = await mountAt()
    await flushPromises()
    expect(wrapper.find('[role=tablist]').exists()).toBe(false)
    expect(wrapper.get('h1').text()).toBe(t('admin.settings'))

    release()
    await flushPromises()
    const tabs = wrapper.findAll('[role=tab]')
    expect(tabs.map((tab) => tab.text())).toEqual(
      ['admin.general', 'admin.rates', 'admin.banks', 'admin.states', 'admin.cities'].map(t),
    )
    expect(tabs.map((tab) => tab.attributes('aria-selected'))).toEqual(['true', 'false', 'false', 'false', 'false'])
    const shown = wrapper.findAll('[role=tabpanel]').filter((panel) => panel.isVisible())
    expect(shown.map((panel) => panel.attributes('aria-labelledby'))).toEqual([tabs[0]!.attributes('id')])
  })

  it('a failed load shows no error and no tabs', async () => {
    fakeServer(() => answer(500, { error: { code: 'SERVER', message: 'Broken.' } }))
    const { wrapper } = await mountAt()
    await flushPromises()
    expect(wrapper.find('[role=tablist]').exists()).toBe(false)
    expect(wrapper.text()).not.toContain('Broken.')
  })

  it.each([
    ['cities', 'admin.cities'],
    ['messages', 'admin.general'],
  ])('the address\'s tab %s opens %s; choosing another tab puts it in the address', async (query, opened) => {
    const { wrapper, router } = await mountSettings(noContent, 'en', { tab: query })
    expect(wrapper.get('[role=tab][aria-selected=true]').text()).toBe(t(opened))
    await wrapper.findAll('[role=tab]')[1]!.trigger('click')
    await flushPromises()
    expect(router.currentRoute.value.query).toEqual({ tab: 'rates' })
    expect(wrapper.get('[role=tab][aria-selected=true]').text()).toBe(t('admin.rates'))
  })
})

describe('general settings', () => {
  it('sends all nine; an empty commission as null, an empty idle limit as 0; the server\'s field error shows at its field', async () => {
    const { wrapper, sent } = await mountSettings(() =>
      answer(422, {
        error: { code: 'VALIDATION', message: 'Check the form.', fields: { idle_minutes: 'too_small' } },
      }),
    )
    const panel = wrapper.get('[role=tabpanel]').element
    await setIn(panel, 'commission_delivery', '')
    await setIn(panel, 'idle_minutes', '')
    await submit(panel.querySelector('form')!)

    expect(writes(sent)).toEqual([
      expect.objectContaining({
        method: 'PUT',
        path: '/settings',
        // The rest as they came, the commission sent as typed, as a number.
        body: { ...settings().values, commission_delivery: null, commission_rental: 12.5, idle_minutes: 0 },
      }),
    ])
    const field = [...panel.querySelectorAll('label')].find((label) =>
      label.textContent?.includes(t('admin.fields.idle_minutes')),
    )!
    expect(field.querySelector('[role=alert]')?.textContent).toBe(t('errors.fields.too_small'))
    expect(panel.querySelector('.form-error')?.textContent).toBe('Check the form.')
    expect(loads(sent)).toHaveLength(1)
  })

  it('a saved form says so and the settings are not loaded again', async () => {
    const { wrapper, sent } = await mountSettings()
    const panel = wrapper.get('[role=tabpanel]').element
    await setIn(panel, 'min_windows', '2.0.0')
    await submit(panel.querySelector('form')!)
    expect(writes(sent)[0]!.body).toMatchObject({ min_windows: '2.0.0', commission_delivery: 10 })
    expect(panel.textContent).toContain(t('admin.saved'))
    expect(loads(sent)).toHaveLength(1)
  })
})

describe('a change made meanwhile by someone else', () => {
  it('a general save refused as stale loads the settings again, says so, and the next save sends the version loaded', async () => {
    let reads = 0
    const sent = fakeServer((request) => {
      if (request.method === 'GET') {
        const version = ++reads
        return answer(200, { data: { ...settings(), values: { ...settings().values, unpaid_hours: 23 + version, version } } })
      }
      return (request.body as { version: number }).version === 1
        ? answer(409, { error: { code: 'STALE', message: 'Changed meanwhile; reloaded.' } })
        : answer(200, { data: request.body })
    })
    const { wrapper } = await mountAt()
    await flushPromises()
    const panel = wrapper.get('[role=tabpanel]').element
    await setIn(panel, 'idle_minutes', '45')
    await submit(panel.querySelector('form')!)
    expect(writes(sent)[0]!.body).toMatchObject({ idle_minutes: 45, version: 1 })
    expect(loads(sent)).toHaveLength(2)
    expect(panel.querySelector<HTMLInputElement>('[name=unpaid_hours]')!.value).toBe('25')
    expect(panel.querySelector<HTMLInputElement>('[name=idle_minutes]')!.value).toBe('30')
    expect(panel.querySelector('.form-error')?.textContent).toBe('Changed meanwhile; reloaded.')

    await submit(panel.querySelector('form')!)
    expect(writes(sent)[1]!.body).toMatchObject({ unpaid_hours: 25, version: 2 })
    expect(panel.textContent).toContain(t('admin.saved'))
  })
})

describe('delivery rates', () => {
  it('one card per category in the order received, each titled by its vehicle and saving to its own code', async () => {
    const { wrapper, sent } = await mountSettings()
    const panel = await openTab(wrapper, t('admin.rates'))
    const cards = panel.findAll('.rate-card')
    expect(cards.map((card) => card.get('h2').text())).toEqual([t('vehicles.truck'), t('vehicles.motorbike')])

    await setIn(cards[1]!.element, 'per_kg', '')
    await submit(cards[1]!.get('form').element)
    expect(writes(sent)).toEqual([
      expect.objectContaining({
        method: 'PUT',
        path: '/settings/delivery-categories/motorbike',
        body: { base_fee: 50, per_km: 5, per_kg: null, max_weight_kg: 20 },
      }),
    ])
    expect(loads(sent)).toHaveLength(1)
  })
})

describe('the lists', () => {
  it.each([
    ['admin.banks', ['Bank of Khartoum · 0012-55 · SDG', 'Faisal Islamic · 77-1 · USD']],
    ['admin.states', ['Khartoum', 'Gezira']],
    ['admin.cities', ['Bahri', 'Wad Madani']],
  ])('%s: titled rows, with Add and Edit but no Remove', async (tab, titles) => {
    const { wrapper } = await mountSettings()
    const panel = await openTab(wrapper, t(tab))
    expect(panel.findAll('.crud-list__title').map((title) => title.text())).toEqual(titles)
    const buttons = panel.findAll('button').map((button) => button.text())
    expect(buttons).toContain(t('admin.add'))
    expect(buttons.filter((label) => label === t('admin.edit'))).toHaveLength(titles.length)
    expect(buttons).not.toContain(t('admin.remove'))
  })

  it('a new bank account starts as SDG and active, is POSTed, and the settings reload', async () => {
    const { wrapper, sent } = await mountSettings()
    const panel = await openTab(wrapper, t('admin.banks'))
    await clickIn(panel.element, t('admin.add'))
    expect(dialog().querySelector<HTMLSelectElement>('[name=currency]')!.value).toBe('SDG')
    expect(dialog().querySelector<HTMLInputElement>('[name=active]')!.checked).toBe(true)
    await setIn(dialog(), 'bank_name', 'Nile Bank')
    await setIn(dialog(), 'account_name', 'Dunvelo')
    await setIn(dialog(), 'account_number', '99')
    await submit(dialog().querySelector('form')!)
    expect(writes(sent)).toEqual([
      expect.objectContaining({
        method: 'POST',
        path: '/settings/bank-accounts',
        body: { bank_name: 'Nile Bank', account_name: 'Dunvelo', account_number: '99', currency: 'SDG', active: true },
      }),
    ])
    expect(loads(sent)).toHaveLength(2)
  })

  it('editing a city sends its state, and a cleared latitude as 0, to its own address', async () => {
    const { wrapper, sent } = await mountSettings()
    const panel = await openTab(wrapper, t('admin.cities'))
    await clickIn(panel.findAll('.crud-list__row')[1]!.element, t('admin.edit'))
    expect(dialog().querySelector<HTMLSelectElement>('[name=state_id]')!.value).toBe('S2')
    await setIn(dialog(), 'lat', '')
    await submit(dialog().querySelector('form')!)
    expect(writes(sent)).toEqual([
      expect.objectContaining({
        method: 'PUT',
        path: '/settings/cities/C2',
        body: { state_id: 'S2', name_ar: 'ود مدني', name_en: 'Wad Madani', lat: 0, lng: 33.5, active: false },
      }),
    ])
    expect(loads(sent)).toHaveLength(2)
  })

  it.each([
    ['ar', ['الخرطوم', 'الجزيرة'], ['بحري', 'ود مدني']],
    ['en', ['Khartoum', 'Gezira'], ['Bahri', 'Wad Madani']],
  ] as const)('in %s the state choice and the city titles are by name in that language', async (locale, states, cities) => {
    const { wrapper } = await mountSettings(noContent, locale)
    const panel = await openTab(wrapper, t('admin.cities'))
    expect(panel.findAll('.crud-list__title').map((title) => title.text())).toEqual(cities)
    await clickIn(panel.element, t('admin.add'))
    const options = [...dialog().querySelectorAll<HTMLOptionElement>('[name=state_id] option')]
    expect(options.map((option) => [option.value, option.textContent])).toEqual([
      ['S1', states[0]],
      ['S2', states[1]],
    ])
    expect(dialog().querySelector<HTMLInputElement>('[name=active]')!.checked).toBe(true)
  })

  it('a refused state keeps the dialog open with its error and loads nothing', async () => {
    const { wrapper, sent } = await mountSettings(() =>
      answer(422, { error: { code: 'VALIDATION', message: 'Check the form.', fields: { name_en: 'required' } } }),
    )
    const panel = await openTab(wrapper, t('admin.states'))
    await clickIn(panel.element, t('admin.add'))
    await setIn(dialog(), 'name_ar', 'كسلا')
    await submit(dialog().querySelector('form')!)
    expect(writes(sent)).toMatchObject([{ method: 'POST', path: '/settings/states', body: { name_ar: 'كسلا', name_en: '', active: true } }])
    expect(dialog().textContent).toContain(t('errors.fields.required'))
    expect(loads(sent)).toHaveLength(1)
  })
})

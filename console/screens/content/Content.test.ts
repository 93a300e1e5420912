import { describe, expect, it } from 'vitest'
import { DOMWrapper, flushPromises, type VueWrapper } from '@vue/test-utils'
import { i18n } from '@/i18n'
import { answer, calls, freshScreenEachTest, mountRoutes, type SentRequest, t } from '@/core/testing'
import { pickFile } from '@/screens/payments/testing'
import Content from './Content.vue'

freshScreenEachTest()

const loadCalls = [
  'GET /content/pages',
  'GET /content/team',
  'GET /content/faqs',
  'GET /public/contacts',
  'GET /content/messages?per_page=100',
]

interface World {
  pages: object[]
  team: object[]
  faqs: object[]
  contacts: object
  messages: object[]
  handle?: (request: SentRequest) => Response | 'offline' | undefined
}

const world = (): World => ({
  pages: [
    { slug: 'about', title_ar: 'من نحن', title_en: 'About', body_ar: 'نص', body_en: 'Text', published: true },
    { slug: 'payment-help', title_ar: '', title_en: '', body_ar: '', body_en: '', published: false },
    { slug: 'terms', title_ar: '', title_en: '', body_ar: '', body_en: '', published: false },
    { slug: 'careers', title_ar: '', title_en: '', body_ar: '', body_en: '', published: false },
  ],
  team: [
    { id: 'M1', name_ar: 'سارة', name_en: 'Sara', title_ar: 'مديرة', title_en: 'Manager', sort: 0, published: true, photo_file_id: 'F_OLD' },
  ],
  faqs: [{ id: 'Q1', question_ar: 'كيف أدفع؟', question_en: 'How do I pay?', answer_ar: 'ب', answer_en: 'B', sort: 1, published: true }],
  contacts: { phones: ['+249912345678', '0123'], email: 'hi@example.com', address_ar: '', address_en: '', hours_ar: '', hours_en: '' },
  messages: [
    { id: 'G1', name: 'Huda', phone: '+249911111111', created_at: '2025-03-07T23:30:00Z', read_at: null, message: 'First line\nSecond line' },
    { id: 'G2', name: 'Omer', phone: '0922', created_at: '2025-03-06T10:00:00Z', read_at: '2025-03-06T11:00:00Z', message: 'Thanks' },
  ],
})

function server(state: World) {
  return (request: SentRequest) => {
    const handled = state.handle?.(request)
    if (handled) return handled
    if (request.method === 'GET') {
      const lists: Record<string, unknown> = {
        '/content/pages': state.pages,
        '/content/team': state.team,
        '/content/faqs': state.faqs,
        '/public/contacts': state.contacts,
      }
      if (request.path in lists) return answer(200, { data: lists[request.path] })
      if (request.path === '/content/messages?per_page=100') {
        return answer(200, { data: state.messages, meta: { total: state.messages.length, per_page: 100 } })
      }
    }
    if (request.path === '/files') return answer(201, { data: { id: 'F_NEW' } })
    return answer(request.method === 'DELETE' || request.path.endsWith('/read') ? 204 : 200, { data: {} })
  }
}

function open(address: string, state = world()) {
  return mountRoutes([{ path: '/:lang/admin/content', name: 'admin-content', component: Content }], address, server(state))
}

const selectedTab = (wrapper: VueWrapper) => wrapper.find('[role=tab][aria-selected=true]').text()
const panel = (wrapper: VueWrapper) => wrapper.findAll('[role=tabpanel]').find((found) => found.isVisible())!
const inPanel = (wrapper: VueWrapper, selector: string) => panel(wrapper).find(selector)
const after = (sent: SentRequest[], count: number) => calls(sent.slice(count))

function buttonIn(within: ParentNode, label: string) {
  const found = [...within.querySelectorAll('button')].find((candidate) => candidate.textContent?.trim() === label)
  if (!found) throw new Error(`no button ${label}`)
  return found
}

async function click(target: HTMLElement) {
  target.click()
  await flushPromises()
}

describe('content screen', () => {
  it.each([
    ['/en/admin/content', 'admin.pages'],
    ['/en/admin/content?tab=messages', 'admin.messages'],
    ['/en/admin/content?tab=team', 'admin.team'],
    ['/en/admin/content?tab=settings', 'admin.pages'],
  ])('%s opens the tab %s and loads everything at once', async (address, label) => {
    const { wrapper, sent } = await open(address)
    expect(wrapper.find('h1').text()).toBe(t('admin.content'))
    expect(wrapper.findAll('[role=tab]').map((tab) => tab.text())).toEqual(
      ['pages', 'team', 'faqs', 'contacts', 'messages'].map((key) => t(`admin.${key}`)),
    )
    expect(selectedTab(wrapper)).toBe(t(label))
    expect(panel(wrapper).attributes('aria-labelledby')).toBe(wrapper.find('[role=tab][aria-selected=true]').attributes('id'))
    expect(calls(sent)).toEqual(loadCalls)
  })

  it('choosing a tab puts it in the address', async () => {
    const { wrapper, router } = await open('/en/admin/content')
    await wrapper.findAll('[role=tab]')[3]!.trigger('click')
    await flushPromises()
    expect(router.currentRoute.value.query.tab).toBe('contacts')
    expect(selectedTab(wrapper)).toBe(t('admin.contacts'))
  })

  it('titles pages by their slug, published ones marked, a slug of no known page by its legal key', async () => {
    const { wrapper } = await open('/en/admin/content')
    expect(wrapper.findAll('summary').map((summary) => summary.text())).toEqual([
      `${t('nav.about')} · ${t('admin.published')}`,
      t('nav.help'),
      t('legal.terms'),
      'legal.careers',
    ])
  })

  it('saves a page to its slug and reloads everything; a refusal shows at the field and reloads nothing', async () => {
    const state = world()
    let refuse = true
    state.handle = (request) =>
      request.method === 'PUT' && refuse
        ? answer(422, { error: { code: 'VALIDATION', message: 'Check the form', fields: { title_en: 'both_languages' } } })
        : undefined
    const { wrapper, sent } = await open('/en/admin/content', state)
    const help = wrapper.findAll('.pages-tab__page')[1]!
    await help.find('input[name=title_ar]').setValue('المساعدة')
    await help.find('input[name=published]').setValue(true)
    let count = sent.length
    await help.find('form').trigger('submit')
    await flushPromises()
    expect(after(sent, count)).toEqual(['PUT /content/pages/payment-help'])
    expect(sent.at(-1)!.body).toEqual({ title_ar: 'المساعدة', title_en: '', body_ar: '', body_en: '', published: true })
    expect(help.find('input[name=title_en]').element.closest('.field')!.textContent).toContain(t('errors.fields.both_languages'))

    refuse = false
    await help.find('input[name=title_en]').setValue('Help')
    count = sent.length
    await help.find('form').trigger('submit')
    await flushPromises()
    expect(after(sent, count)).toEqual(['PUT /content/pages/payment-help', ...loadCalls])
    expect(help.find('[role=status]').text()).toBe(t('admin.saved'))
  })

  it('lists members by the name in the display language and adds one with a photo, which reloads the lists', async () => {
    i18n.global.locale.value = 'ar'
    const state = world()
    const { wrapper, sent } = await open('/ar/admin/content?tab=team', state)
    expect(inPanel(wrapper, '.crud-list__title').text()).toBe('سارة')

    await click(buttonIn(panel(wrapper).element, t('admin.add')))
    const dialog = document.querySelector<HTMLElement>('[role=dialog]')!
    const photo = dialog.querySelector<HTMLInputElement>('input[name=photo_file_id]')!
    expect(photo.closest('.field')!.textContent).toContain(t('auth.photo'))
    expect(dialog.querySelector<HTMLInputElement>('input[name=sort]')!.value).toBe('0')
    for (const [name, value] of Object.entries({ name_ar: 'علي', name_en: 'Ali', title_ar: 'سائق', title_en: 'Driver' })) {
      await new DOMWrapper(dialog.querySelector(`input[name=${name}]`)!).setValue(value)
    }
    await pickFile(new DOMWrapper(photo), new File(['x'], 'ali.png', { type: 'image/png' }))
    const count = sent.length
    dialog.querySelector('form')!.dispatchEvent(new Event('submit', { cancelable: true }))
    await flushPromises()
    expect(after(sent, count)).toEqual(['POST /files', 'POST /content/team', ...loadCalls])
    expect(sent[count + 1]!.body).toEqual({
      name_ar: 'علي',
      name_en: 'Ali',
      title_ar: 'سائق',
      title_en: 'Driver',
      sort: 0,
      published: false,
      photo_file_id: 'F_NEW',
    })
  })

  it('removes a question by its id after the question, then reloads', async () => {
    const { wrapper, sent } = await open('/en/admin/content?tab=faqs')
    expect(inPanel(wrapper, '.crud-list__title').text()).toBe('How do I pay?')
    await click(buttonIn(panel(wrapper).element, t('admin.remove')))
    const count = sent.length
    await click(buttonIn(document.querySelector('.confirm-dialog')!, t('admin.confirm')))
    expect(after(sent, count)).toEqual(['DELETE /content/faqs/Q1', ...loadCalls])
  })

  it('shows the phones one per line and sends the typed lines trimmed without blanks, reloading nothing', async () => {
    const { wrapper, sent } = await open('/en/admin/content?tab=contacts')
    const phones = inPanel(wrapper, 'textarea[name=phones]')
    expect((phones.element as HTMLTextAreaElement).value).toBe('+249912345678\n0123')
    expect(phones.attributes('dir')).toBe('ltr')
    await phones.setValue('  +249912345678 \n\n 0918 \r\n   \n')
    const count = sent.length
    await inPanel(wrapper, 'form').trigger('submit')
    await flushPromises()
    expect(after(sent, count)).toEqual(['PUT /content/contacts'])
    expect(sent.at(-1)!.body).toEqual({
      phones: ['+249912345678', '0918'],
      email: 'hi@example.com',
      address_ar: '',
      address_en: '',
      hours_ar: '',
      hours_en: '',
    })
    expect(inPanel(wrapper, '[role=status]').text()).toBe(t('admin.saved'))
  })

  it('shows each message with its phone to dial, time and text; Mark read only on unread ones, then reloads', async () => {
    const state = world()
    const { wrapper, sent } = await open('/en/admin/content?tab=messages', state)
    const cards = panel(wrapper).findAll('.messages-tab__message')
    expect(cards).toHaveLength(2)
    const dial = cards[0]!.find('a')
    expect(dial.attributes()).toMatchObject({ href: 'tel:+249911111111', dir: 'ltr' })
    expect(cards[0]!.text()).toContain('Huda')
    expect(cards[0]!.text()).toContain('08/03/2025, 01:30:00')
    expect(cards[0]!.find('.messages-tab__text').text()).toBe('First line\nSecond line')
    expect(cards[1]!.find('button').exists()).toBe(false)

    state.messages = state.messages.map((message) => ({ ...message, read_at: '2025-03-08T00:00:00Z' }))
    const count = sent.length
    await cards[0]!.find('button').trigger('click')
    await flushPromises()
    expect(after(sent, count)).toEqual(['POST /content/messages/G1/read', ...loadCalls])
    expect(panel(wrapper).find('.messages-tab__message button').exists()).toBe(false)
  })

  it('a refused Mark read changes nothing and reloads nothing', async () => {
    const state = world()
    state.handle = (request) =>
      request.method === 'POST' ? answer(404, { error: { code: 'NOT_FOUND', message: 'Gone' } }) : undefined
    const { wrapper, sent } = await open('/en/admin/content?tab=messages', state)
    const count = sent.length
    await panel(wrapper).find('.messages-tab__message button').trigger('click')
    await flushPromises()
    expect(after(sent, count)).toEqual(['POST /content/messages/G1/read'])
    expect(panel(wrapper).findAll('.messages-tab__message button')).toHaveLength(1)
    expect(panel(wrapper).find('[role=alert]').exists()).toBe(false)
  })

  it('failed loads show no error and leave the lists empty; no messages read "Nothing here yet."', async () => {
    const state = world()
    state.handle = (request) =>
      request.method === 'GET' && request.path !== '/content/pages'
        ? answer(500, { error: { code: 'SERVER', message: 'Broken' } })
        : undefined
    const { wrapper } = await open('/en/admin/content?tab=messages', state)
    expect(wrapper.findAll('summary')).toHaveLength(4)
    expect(wrapper.find('[role=alert]').exists()).toBe(false)
    expect(panel(wrapper).text()).toBe(t('admin.empty'))
  })
})

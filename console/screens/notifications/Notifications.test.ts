import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { enableAutoUnmount, flushPromises } from '@vue/test-utils'
import { i18n } from '@/i18n'
import { unreadCount } from '@/core/app/unread'
import { answer, type Answer, Blank, calls, freshScreenEachTest, mountRoutes, type SentRequest } from '@/core/testing'
import Notifications, { type Notice } from './Notifications.vue'

freshScreenEachTest()
// Unmounted before the core's reset puts the language back, which the screen would answer with a reload.
enableAutoUnmount(afterEach)
beforeEach(() => {
  unreadCount.value = 0
})

const notice = (id: number, read: boolean, link = '/admin/orders'): Notice => ({
  id,
  text: `Notice ${id}`,
  at: '2025-03-07T23:30:00Z',
  read,
  link,
})

const done = () => new Response(null, { status: 204 })
const broken = () => answer(500, { error: { code: 'SERVER', message: 'Broken' } })

/**
 * A server holding the notices, 20 a page; `fail` answers a request instead
 * when it gives an answer. Reads and "read all" change what it holds.
 */
function server(notices: Notice[], fail: (request: SentRequest) => Answer | undefined = () => undefined) {
  return (request: SentRequest): Answer => {
    const failure = fail(request)
    if (failure) return failure
    const unread = notices.filter((item) => !item.read).length
    const url = new URL(request.path, 'http://server')
    if (request.method === 'POST' && url.pathname === '/notifications/read-all') {
      for (const item of notices) item.read = true
      return done()
    }
    const read = /^\/notifications\/(\d+)\/read$/.exec(url.pathname)
    if (request.method === 'POST' && read) {
      notices.find((item) => item.id === Number(read[1]))!.read = true
      return done()
    }
    const perPage = Number(url.searchParams.get('per_page') ?? 20)
    const page = Number(url.searchParams.get('page') ?? 1)
    const lang = request.headers.get('Accept-Language')
    const data = notices
      .slice((page - 1) * perPage, page * perPage)
      .map((item) => ({ ...item, text: lang === 'ar' ? `إشعار ${item.id}` : item.text }))
    return answer(200, { data, meta: { total: notices.length, per_page: perPage }, unread })
  }
}

async function mountNotices(notices: Notice[], fail?: Parameters<typeof server>[1]) {
  const mounted = await mountRoutes(
    [
      { path: '/:lang/admin/notifications', name: 'admin-notifications', component: Notifications },
      { path: '/:lang/:rest(.*)*', name: 'elsewhere', component: Blank },
    ],
    '/en/admin/notifications',
    server(notices, fail),
  )
  const { wrapper } = mounted
  const cards = () => wrapper.findAll('.notice-card')
  const readAll = () => wrapper.findAll('.notices__head button').find((button) => button.text() === 'Mark all read')
  const error = () => wrapper.find('.form-error')
  return { ...mounted, cards, readAll, error }
}

describe('notifications list', () => {
  it('shows each as a button with its text and Khartoum time, unread ones marked New and emphasised; the count follows', async () => {
    const { wrapper, sent, cards, readAll } = await mountNotices([notice(3, false), notice(2, true), notice(1, false)])
    expect(wrapper.get('h1').text()).toBe('Notifications')
    const shown = cards().map((card) => [
      card.element.tagName,
      card.get('.notice-card__text').text(),
      card.get('.notice-card__when').text(),
    ])
    expect(shown).toEqual([
      ['BUTTON', 'Notice 3', '08/03/2025, 01:30:00 · New'],
      ['BUTTON', 'Notice 2', '08/03/2025, 01:30:00'],
      ['BUTTON', 'Notice 1', '08/03/2025, 01:30:00 · New'],
    ])
    expect(cards().map((card) => card.classes('notice-card--unread'))).toEqual([true, false, true])
    expect(calls(sent)).toEqual(['GET /notifications?page=1', 'GET /notifications?per_page=1'])
    expect(unreadCount.value).toBe(2)
    expect(readAll()?.exists()).toBe(true)
  })

  it('offers no "Mark all read" without unread notifications, even on a full page; the pager sits under the list', async () => {
    const notices = Array.from({ length: 25 }, (_, index) => notice(25 - index, true))
    const { wrapper, cards, readAll } = await mountNotices(notices)
    expect(cards()).toHaveLength(20)
    expect(readAll()).toBeUndefined()
    expect(wrapper.find('.pager').exists()).toBe(true)
  })

  it('an empty page reads "No notifications yet."', async () => {
    const { wrapper, cards } = await mountNotices([])
    expect(cards()).toHaveLength(0)
    expect(wrapper.text()).toContain('No notifications yet.')
  })

  it.each([
    ['an unread one is marked read', notice(5, false, '/admin/orders/42'), false, ['POST /notifications/5/read'], '/en/admin/orders/42', 0],
    ['a read one sends no read request', notice(5, true, '/admin/payments'), false, [], '/en/admin/payments', 0],
    ['a failed read still goes there and it stays unread', notice(5, false, '/admin/orders/42'), true, ['POST /notifications/5/read'], '/en/admin/orders/42', 1],
    ['a link with a query keeps it', notice(5, false, '/admin/content?tab=messages'), false, ['POST /notifications/5/read'], '/en/admin/content?tab=messages', 0],
  ])('opening: %s', async (_, item, readFails, posts, address, unreadAfter) => {
    const { sent, cards, router } = await mountNotices([item], (request) =>
      readFails && request.method === 'POST' ? broken() : undefined,
    )
    sent.length = 0
    await cards()[0]!.trigger('click')
    await flushPromises()
    expect(router.currentRoute.value.fullPath).toBe(address)
    // Marked first, then the count asked for once the new screen is there.
    expect(calls(sent)).toEqual([...posts, 'GET /notifications?per_page=1'])
    expect(unreadCount.value).toBe(unreadAfter)
  })

  it('reloads the page in the new language when the language changes', async () => {
    const { sent, cards } = await mountNotices([notice(1, false)])
    expect(cards()[0]!.text()).toContain('Notice 1')
    sent.length = 0
    i18n.global.locale.value = 'ar'
    await flushPromises()
    expect(sent[0]?.path).toBe('/notifications?page=1')
    expect(sent[0]?.headers.get('Accept-Language')).toBe('ar')
    expect(cards()[0]!.text()).toContain('إشعار 1')
  })

  it('"Mark all read" reloads the page and brings the count to 0; the button goes', async () => {
    const { sent, cards, readAll } = await mountNotices([notice(2, false), notice(1, false)])
    expect(unreadCount.value).toBe(2)
    sent.length = 0
    await readAll()!.trigger('click')
    await flushPromises()
    expect(calls(sent)).toEqual(['POST /notifications/read-all', 'GET /notifications?page=1', 'GET /notifications?per_page=1'])
    expect(unreadCount.value).toBe(0)
    expect(cards().map((card) => card.classes('notice-card--unread'))).toEqual([false, false])
    expect(readAll()).toBeUndefined()
  })

  it.each([
    ['"Mark all read"', async (mounted: Awaited<ReturnType<typeof mountNotices>>) => mounted.readAll()!.trigger('click')],
    ['the next page', async (mounted: Awaited<ReturnType<typeof mountNotices>>) => mounted.wrapper.findAll('.pager button')[1]!.trigger('click')],
  ])('a failure of %s shows the error above the list, which keeps what it showed', async (_, act) => {
    let failing = false
    const notices = Array.from({ length: 25 }, (_, index) => notice(25 - index, index < 3))
    const mounted = await mountNotices(notices, () => (failing ? broken() : undefined))
    failing = true
    await act(mounted)
    await flushPromises()
    expect(mounted.error().text()).toBe('Broken')
    expect(mounted.cards()).toHaveLength(20)
    expect(mounted.cards()[0]!.text()).toContain('Notice 25')
    // The error sits above the list.
    const order = mounted.wrapper.findAll('.form-error, .notice-card').map((element) => element.classes()[0])
    expect(order[0]).toBe('form-error')
  })
})

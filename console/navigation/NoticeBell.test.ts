import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import { i18n } from '@/i18n'
import { startSession } from '@/core/session'
import { unreadCount } from '@/core/app/unread'
import { answer, Blank, fakeServer, resetCore, user } from '@/core/testing'
import NoticeBell from './NoticeBell.vue'

beforeEach(() => {
  resetCore('en')
  unreadCount.value = 0
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
  resetCore()
})

async function mountBell() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:lang/admin/notifications', name: 'admin-notifications', component: Blank }],
  })
  await router.push('/en/admin/notifications')
  return mount(NoticeBell, { global: { plugins: [router, i18n] } })
}

describe('notification bell', () => {
  it('refreshes when shown and every minute, only until removed; label and badge follow the count', async () => {
    await startSession({ access_token: 'A', user: user('U1') })
    let unread = 3
    const sent = fakeServer(() => answer(200, { data: [], meta: { total: unread, per_page: 1 }, unread }))
    const wrapper = await mountBell()
    await vi.advanceTimersByTimeAsync(0)
    expect(wrapper.attributes('aria-label')).toBe('Notifications (3)')
    expect(wrapper.get('.bell__badge').text()).toBe('3')

    unread = 100
    await vi.advanceTimersByTimeAsync(60_000)
    expect(wrapper.get('.bell__badge').text()).toBe('99+')

    unread = 0
    await vi.advanceTimersByTimeAsync(60_000)
    expect(wrapper.find('.bell__badge').exists()).toBe(false)
    expect(wrapper.attributes('aria-label')).toBe('Notifications (0)')

    const asked = sent.length
    wrapper.unmount()
    await vi.advanceTimersByTimeAsync(180_000)
    expect(sent.slice(asked)).toEqual([])
  })
})

import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { startSession } from '../session'
import { answer, fakeServer, resetCore, user } from '../testing'
import { badgeText, refreshUnreadCount, unreadCount } from './unread'

beforeEach(() => {
  resetCore()
  unreadCount.value = 0
})
afterEach(() => resetCore())

describe('bell count', () => {
  it.each([
    [0, ''],
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [1234, '99+'],
  ])('%i shows "%s"', (count, text) => {
    expect(badgeText(count)).toBe(text)
  })

  it('asks nothing while nobody is signed in', async () => {
    const sent = fakeServer(() => answer(200, { data: [], meta: { total: 0, per_page: 1 }, unread: 5 }))
    await refreshUnreadCount()
    expect(sent).toHaveLength(0)
  })

  it('takes the answer\'s unread count, and keeps it when the request fails', async () => {
    await startSession({ access_token: 'A', user: user('U1') })
    let reachable = true
    const sent = fakeServer(() => (reachable ? answer(200, { data: [], meta: { total: 7, per_page: 1 }, unread: 7 }) : 'offline'))
    await refreshUnreadCount()
    expect(sent[0]?.path).toBe('/notifications?per_page=1')
    expect(unreadCount.value).toBe(7)
    reachable = false
    await refreshUnreadCount()
    expect(unreadCount.value).toBe(7)
  })
})

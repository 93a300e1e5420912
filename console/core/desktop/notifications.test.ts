import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { unreadCount } from '../app/unread'
import { endSession, startSession } from '../session'
import { answer, fakeServer, resetCore, user, type SentRequest } from '../testing'
import { connectHost } from './bridge'
import { fakeBridge } from './fakeHost'
import { pollInterval, startNotificationPoller } from './notifications'

interface Row {
  id: number
  text: string
  read: boolean
}

let rows: Row[]
let unread: number
let failing: boolean
let sent: SentRequest[]
let bridge: ReturnType<typeof fakeBridge>
let stop: () => void

/** Lets fetches, answers and watchers run to their end. */
async function settle() {
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0))
}

async function nextPoll() {
  vi.advanceTimersByTime(pollInterval)
  await settle()
}

const row = (id: number, read = false): Row => ({ id, text: `Notice ${id}`, read })
const shown = () => bridge.calls.filter((call) => call.command === 'notification_show').map((call) => call.args.options)
const polls = () => sent.filter((request) => request.path === '/notifications?per_page=20').length

async function signIn(id: string, role = 'admin') {
  await startSession({ access_token: `A-${id}`, user: user(id, role) })
  await settle()
}

beforeEach(async () => {
  resetCore()
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] })
  unreadCount.value = 0
  // Newest first, as the server lists them.
  rows = [5, 4, 3, 2, 1].map((id) => row(id))
  unread = 5
  failing = false
  sent = fakeServer(() =>
    failing ? answer(500, {}) : answer(200, { data: rows, meta: { total: rows.length, per_page: 20 }, unread }),
  )
  bridge = fakeBridge({
    notification_show: () => null,
    notification_permission_granted: () => true,
    notification_request_permission: () => 'granted',
  })
  stop = startNotificationPoller(connectHost(bridge))
  await settle()
})
afterEach(() => {
  stop()
  vi.useRealTimers()
  resetCore()
})

describe('notification poller', () => {
  it('announces nothing that exists at sign-in, then each new unread one once, oldest first', async () => {
    await signIn('U1')
    expect(polls()).toBe(1)
    expect(unreadCount.value).toBe(5)
    expect(shown()).toEqual([])

    rows = [row(8, true), row(7), row(6), ...rows]
    unread = 7
    await nextPoll()
    expect(shown()).toEqual([
      { title: 'Dunvelo', body: 'Notice 6' },
      { title: 'Dunvelo', body: 'Notice 7' },
    ])
    expect(unreadCount.value).toBe(7)

    await nextPoll()
    expect(polls()).toBe(3)
    expect(shown()).toHaveLength(2)
  })

  it('sends no request for a signed-in user who is not staff', async () => {
    await signIn('D1', 'driver')
    await nextPoll()
    await nextPoll()
    expect(polls()).toBe(0)
    expect(vi.getTimerCount()).toBe(0)
  })

  it('a failed poll changes nothing and the next one carries on from the last seen id', async () => {
    await signIn('U1')
    failing = true
    rows = [row(6), ...rows]
    await nextPoll()
    expect(shown()).toEqual([])
    expect(unreadCount.value).toBe(5)

    failing = false
    await nextPoll()
    expect(shown()).toEqual([{ title: 'Dunvelo', body: 'Notice 6' }])
  })

  it('starts over for another user and stops polling once signed out', async () => {
    await signIn('U1')
    endSession()
    await settle()
    expect(vi.getTimerCount()).toBe(0)
    await nextPoll()
    expect(polls()).toBe(1)

    rows = [row(6), ...rows]
    await signIn('U2', 'employee')
    expect(polls()).toBe(2)
    expect(shown()).toEqual([])
  })

  it('ignores an answer that arrives after the user changed', async () => {
    await signIn('U1')
    let release!: () => void
    fakeServer(() => new Promise((resolve) => (release = () => resolve(answer(200, { data: [row(9)], meta: {}, unread: 1 })))))
    vi.advanceTimersByTime(pollInterval)
    await settle()
    endSession()
    await settle()
    release()
    await settle()
    expect(unreadCount.value).toBe(5)
  })
})

describe('notification permission at sign-in', () => {
  it.each([
    ['granted by the page', 'granted', true, []],
    ['undecided, granted by the host', 'default', true, ['notification_permission_granted']],
    ['undecided, not granted by the host', 'default', false, ['notification_permission_granted', 'notification_request_permission']],
    ['denied', 'denied', true, ['notification_request_permission']],
  ])('%s', async (_case, permission, hostGrants, asked) => {
    vi.stubGlobal('Notification', { permission })
    bridge.handlers.notification_permission_granted = () => hostGrants
    await signIn('U1')
    const permissionCalls = bridge.commands().filter((command) => command.startsWith('notification_') && command !== 'notification_show')
    expect(permissionCalls).toEqual(asked)
    expect(polls()).toBe(1)
  })
})

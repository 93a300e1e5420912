import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { hooks } from '../hooks'
import { downloadFile, openFile } from '../files'
import { rawRequest, serverOrigin } from '../transport'
import { updateAction } from '../app/status'
import { answer, fakeServer, resetCore, type SentRequest } from '../testing'
import { deferred, fakeBridge } from './fakeHost'
import { setUpDesktop } from './setup'

const now = 1_800_000_000_000
let token: string | null
let sent: SentRequest[]
let added: [string, EventListenerOrEventListenerObject][]

/** A host holding the refresh token "R1" and offering no update. */
function host(overrides: Parameters<typeof fakeBridge>[0] = {}) {
  return fakeBridge({
    app_version: () => '1.0.0',
    token_read: () => token,
    token_clear: () => {
      token = null
      return null
    },
    update_check: () => null,
    open_url: () => null,
    save_file: () => null,
    ...overrides,
  })
}

beforeEach(() => {
  resetCore()
  vi.useFakeTimers({ now, toFake: ['Date'] })
  token = 'R1'
  localStorage.setItem('dv_last_activity', String(now - 60_000))
  sent = fakeServer(() => answer(200, { data: { windows: '1.0.0' } }))
  // The set-up listens on the window for clicks; each test removes what it added.
  added = []
  const add = window.addEventListener.bind(window)
  vi.spyOn(window, 'addEventListener').mockImplementation((type: string, listener: EventListenerOrEventListenerObject) => {
    added.push([type, listener])
    add(type, listener)
  })
})
afterEach(() => {
  vi.restoreAllMocks()
  for (const [type, listener] of added) window.removeEventListener(type, listener)
  updateAction.value = null
  vi.useRealTimers()
  resetCore()
})

describe('desktop set-up', () => {
  it('does nothing outside the host', async () => {
    await setUpDesktop(null)
    expect(hooks).toEqual({ headers: {} })
  })

  it('looks for the bridge on the window and needs its in-host flag', async () => {
    const bridge = { ...host(), inHost: false }
    vi.stubGlobal('HostBridge', bridge)
    await setUpDesktop()
    expect(bridge.calls).toEqual([])
  })

  it('reads the version first and finishes only after the idle check has cleared the token', async () => {
    localStorage.setItem('dv_last_activity', String(now - 16 * 60_000))
    const version = deferred<string>()
    const cleared = deferred<null>()
    const bridge = host({ app_version: () => version.promise, token_clear: () => cleared.promise })
    let done = false
    const setUp = setUpDesktop(bridge).then(() => (done = true))

    await vi.waitFor(() => expect(bridge.commands()).toEqual(['app_version']))
    expect(hooks.tokens).toBeUndefined()
    version.resolve('1.0.0')
    await vi.waitFor(() => expect(bridge.commands()).toEqual(['app_version', 'token_clear']))
    expect(done).toBe(false)
    expect(sent).toEqual([])

    cleared.resolve(null)
    await setUp
    expect(hooks).toMatchObject({ tokens: expect.any(Object), openUrl: expect.any(Function), saveFile: expect.any(Function) })
  })

  it.each([
    ['16 minutes', 16, ['token_clear', 'token_read'], ''],
    ['14 minutes', 14, ['token_read'], 'R1'],
  ])('closed for %s with the default limit: the renewal sends %j', async (_case, minutesAway, tokenCalls, sentToken) => {
    localStorage.setItem('dv_last_activity', String(now - minutesAway * 60_000))
    const bridge = host()
    await setUpDesktop(bridge)
    await rawRequest('POST', '/auth/refresh')
    expect(bridge.commands().filter((command) => command.startsWith('token_'))).toEqual(tokenCalls)
    expect(sent.find((request) => request.path === '/auth/refresh')!.body).toEqual({ refresh_token: sentToken })
  })

  it('identifies the client on every request, the version gate first of all', async () => {
    await setUpDesktop(host({ app_version: () => '1.2.3' }))
    await vi.waitFor(() => expect(sent).toHaveLength(1))
    expect(sent[0]!.path).toBe('/app-version')
    expect(sent[0]!.headers.get('X-Client')).toBe('windows')
    expect(sent[0]!.headers.get('X-App-Version')).toBe('1.2.3')
  })

  it('stops at a failed version read: no headers, no hooks, nothing started', async () => {
    const bridge = host({ app_version: () => Promise.reject('Command app_version not allowed by ACL') })
    await expect(setUpDesktop(bridge)).rejects.toThrow('not allowed by ACL')
    expect(hooks).toEqual({ headers: {} })
    expect(bridge.commands()).toEqual(['app_version'])
    expect(sent).toEqual([])
  })

  it('starts the version gate, the poller and the update check without waiting for them', async () => {
    const check = deferred<null>()
    let outdated = false
    hooks.outdated = () => (outdated = true)
    fakeServer(() => answer(200, { data: { windows: '2.0.0' } }))
    const bridge = host({ update_check: () => check.promise })
    await setUpDesktop(bridge)
    expect(bridge.commands()).toContain('update_check')
    await vi.waitFor(() => expect(outdated).toBe(true))
    check.resolve(null)
  })

  it('saves downloads through the save dialog as a list of byte values', async () => {
    const bridge = host()
    await setUpDesktop(bridge)
    fakeServer(() => new Response(new Uint8Array([0, 127, 255])))
    await downloadFile('/reports/orders.csv', 'dunvelo-orders.csv')
    expect(bridge.calls.at(-1)).toEqual({ command: 'save_file', args: { name: 'dunvelo-orders.csv', bytes: [0, 127, 255] } })
  })

  it('opens stored files in the system program, without a browser window', async () => {
    const bridge = host()
    await setUpDesktop(bridge)
    const open = vi.spyOn(window, 'open')
    fakeServer(() => answer(200, { data: { url: '/files/F1/raw?sig=abc' } }))
    await openFile('F1')
    expect(open).not.toHaveBeenCalled()
    expect(bridge.calls.at(-1)).toEqual({ command: 'open_url', args: { url: `${serverOrigin}/files/F1/raw?sig=abc` } })
  })

  it('intercepts external links', async () => {
    const bridge = host()
    await setUpDesktop(bridge)
    document.body.innerHTML = '<a href="mailto:ops@example.com">mail</a>'
    document.querySelector('a')!.click()
    expect(bridge.calls.at(-1)).toEqual({ command: 'open_url', args: { url: 'mailto:ops@example.com' } })
    document.body.innerHTML = ''
  })
})

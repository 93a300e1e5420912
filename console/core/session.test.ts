import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { hooks } from './hooks'
import { responseCache } from './cache'
import {
  accessToken,
  currentUser,
  endSession,
  refreshSession,
  replaceCurrentUser,
  setSignInNavigation,
  signOut,
  startSession,
} from './session'
import { ApiError } from './transport'
import { answer, fakeServer, memoryTokens, resetCore, type SentRequest, user } from './testing'

beforeEach(() => {
  resetCore()
  hooks.cache = responseCache
})
afterEach(() => resetCore())

/** An exclusive named lock shared by every "window" of a test, granted in order. */
function fakeLocks() {
  const queues = new Map<string, Promise<unknown>>()
  const request = vi.fn((name: string, task: () => Promise<unknown>) => {
    const before = queues.get(name) ?? Promise.resolve()
    const run = before.then(task)
    queues.set(name, run.catch(() => undefined))
    return run
  })
  return { request }
}

function cacheKeys(): string[] {
  return Object.keys(localStorage).filter((key) => key.startsWith('dv_cache:')).sort()
}

const loginResult = (id: string, token = `A-${id}`, refresh?: string) => ({
  access_token: token,
  refresh_token: refresh,
  user: user(id),
})

describe('startSession', () => {
  it('holds the token, the user, the flag and the cached user, and stores the refresh token', async () => {
    const tokens = memoryTokens()
    hooks.tokens = tokens
    await startSession(loginResult('U1', 'A1', 'R1'))
    expect(accessToken()).toBe('A1')
    expect(currentUser.value?.id).toBe('U1')
    expect(localStorage.getItem('dv_session')).toBe('1')
    expect(responseCache.read('@user')).toEqual(user('U1'))
    expect(tokens.value).toBe('R1')
  })

  it.each([undefined, null, ''])('leaves the stored refresh token alone when the result carries %j', async (refresh) => {
    const tokens = memoryTokens('R0')
    hooks.tokens = tokens
    await startSession({ ...loginResult('U1'), refresh_token: refresh })
    expect(tokens.write).not.toHaveBeenCalled()
    expect(tokens.value).toBe('R0')
  })

  it('fails when the refresh token cannot be stored', async () => {
    hooks.tokens = { ...memoryTokens(), write: () => Promise.reject(new Error('Credential too large')) }
    await expect(startSession(loginResult('U1', 'A1', 'R1'))).rejects.toThrow('Credential too large')
  })

  it.each([
    ['another user signs in', 'U2', false],
    ['the same user signs in again', 'U1', true],
  ])('when %s, cached answers kept: %s', async (_case, nextUser, kept) => {
    await startSession(loginResult('U1'))
    responseCache.write('/delivery-orders', [1])
    await startSession(loginResult(nextUser))
    expect(responseCache.read('/delivery-orders')).toEqual(kept ? [1] : undefined)
  })

  it('keeps the cache when a renewal brings in a user, whoever it is', async () => {
    // A restart: nobody in memory, but answers of the last run are cached.
    localStorage.setItem('dv_session', '1')
    responseCache.write('/public/faqs', ['cached'])
    fakeServer(() => answer(200, { data: loginResult('U9', 'A9', 'R9') }))
    expect(await refreshSession()).toBe(true)
    expect(currentUser.value?.id).toBe('U9')
    expect(responseCache.read('/public/faqs')).toEqual(['cached'])
  })
})

describe('replaceCurrentUser', () => {
  it('shows the newer record now and after a start without a connection, keeping the session and the cache', async () => {
    await startSession(loginResult('U1', 'A1'))
    responseCache.write('/delivery-orders', [1])
    const renamed = { ...user('U1'), name: 'Renamed', two_step: true }
    replaceCurrentUser(renamed)
    expect(currentUser.value).toEqual(renamed)
    expect(accessToken()).toBe('A1')
    expect(responseCache.read('/delivery-orders')).toEqual([1])

    // A restart: nobody in memory, no server; the renewal falls back to the cached user.
    currentUser.value = null
    fakeServer(() => 'offline')
    await expect(refreshSession()).rejects.toMatchObject({ code: 'OFFLINE' })
    expect(currentUser.value).toEqual(renamed)
  })
})

describe('endSession', () => {
  it('forgets everything of the session and keeps the other stored keys', async () => {
    const tokens = memoryTokens()
    hooks.tokens = tokens
    await startSession(loginResult('U1', 'A1', 'R1'))
    responseCache.write('/delivery-orders', [1])
    localStorage.setItem('dv_lang', 'en')
    endSession()
    expect(accessToken()).toBeNull()
    expect(currentUser.value).toBeNull()
    expect(localStorage.getItem('dv_session')).toBeNull()
    expect(tokens.clear).toHaveBeenCalledOnce()
    expect(cacheKeys()).toEqual([])
    expect(localStorage.getItem('dv_lang')).toBe('en')
  })

  it('ignores a failing token store', () => {
    hooks.tokens = { ...memoryTokens(), clear: () => Promise.reject(new Error('locked')) }
    expect(() => endSession()).not.toThrow()
  })
})

describe('refreshSession', () => {
  it('makes no request without the session flag', async () => {
    const sent = fakeServer(() => answer(200))
    expect(await refreshSession()).toBe(false)
    expect(sent).toEqual([])
  })

  it('on 401 ends the session: flag, stored token and every cached answer', async () => {
    const tokens = memoryTokens('R1')
    hooks.tokens = tokens
    await startSession(loginResult('U1', 'A1'))
    responseCache.write('/delivery-orders', [1])
    fakeServer(() => answer(401, { error: { code: 'BAD_REFRESH', message: 'x' } }))
    expect(await refreshSession()).toBe(false)
    expect(localStorage.getItem('dv_session')).toBeNull()
    expect(tokens.value).toBeNull()
    expect(cacheKeys()).toEqual([])
    expect(currentUser.value).toBeNull()
  })

  it('on a server error gives false and forgets nothing', async () => {
    const tokens = memoryTokens('R1')
    hooks.tokens = tokens
    await startSession(loginResult('U1', 'A1'))
    fakeServer(() => answer(500))
    expect(await refreshSession()).toBe(false)
    expect(localStorage.getItem('dv_session')).toBe('1')
    expect(tokens.clear).not.toHaveBeenCalled()
    expect(tokens.value).toBe('R1')
    expect(currentUser.value?.id).toBe('U1')
    expect(accessToken()).toBe('A1')
  })

  it('without a server opens with the cached user and no token, and raises OFFLINE', async () => {
    await startSession(loginResult('U1', 'A1'))
    // A restart: memory is empty, the flag and the cached user remain.
    const flagAndUser = { ...localStorage }
    endSession()
    Object.assign(localStorage, flagAndUser)
    fakeServer(() => 'offline')
    const error = await refreshSession().catch((e: unknown) => e)
    expect(error).toBeInstanceOf(ApiError)
    expect((error as ApiError).code).toBe('OFFLINE')
    expect(currentUser.value?.id).toBe('U1')
    expect(accessToken()).toBeNull()
  })

  it('without a server and nothing cached stays signed out', async () => {
    localStorage.setItem('dv_session', '1')
    fakeServer(() => 'offline')
    await expect(refreshSession()).rejects.toBeInstanceOf(ApiError)
    expect(currentUser.value).toBeNull()
  })

  it('shares one renewal between callers and starts a new one after it ended', async () => {
    localStorage.setItem('dv_session', '1')
    let release: (r: Response) => void = () => undefined
    const sent = fakeServer(() => new Promise<Response>((resolve) => (release = resolve)))
    const first = refreshSession()
    const second = refreshSession()
    await vi.waitFor(() => expect(sent).toHaveLength(1))
    release(answer(200, { data: loginResult('U1', 'A1') }))
    expect(await Promise.all([first, second])).toEqual([true, true])
    fakeServer(() => answer(500))
    expect(await refreshSession()).toBe(false)
  })

  it('does not undo a sign-out that happened while it waited for the server', async () => {
    const tokens = memoryTokens('R1')
    hooks.tokens = tokens
    await startSession(loginResult('U1', 'A1'))
    let release: (r: Response) => void = () => undefined
    const sent = fakeServer(() => new Promise<Response>((resolve) => (release = resolve)))
    const renewing = refreshSession()
    await vi.waitFor(() => expect(sent).toHaveLength(1))
    endSession()
    release(answer(200, { data: loginResult('U1', 'A2', 'R2') }))
    expect(await renewing).toBe(false)
    expect([accessToken(), currentUser.value, localStorage.getItem('dv_session'), tokens.value]).toEqual([null, null, null, null])
  })

  it('does not undo a sign-out that happened while it waited for the lock', async () => {
    let unlock: () => void = () => undefined
    const held = new Promise<void>((resolve) => (unlock = resolve))
    const request = vi.fn((_name: string, task: () => Promise<unknown>) => held.then(task))
    vi.stubGlobal('navigator', { ...navigator, locks: { request } })
    await startSession(loginResult('U1', 'A1'))
    fakeServer(() => answer(200, { data: loginResult('U1', 'A2', 'R2') }))
    const renewing = refreshSession()
    endSession()
    unlock()
    expect(await renewing).toBe(false)
    expect([accessToken(), currentUser.value]).toEqual([null, null])
  })

  it('runs under the named lock when the client offers one', async () => {
    const locks = fakeLocks()
    vi.stubGlobal('navigator', { ...navigator, locks })
    localStorage.setItem('dv_session', '1')
    fakeServer(() => answer(200, { data: loginResult('U1', 'A1') }))
    await refreshSession()
    expect(locks.request).toHaveBeenCalledWith('dv-refresh', expect.any(Function))
  })
})

describe('two windows renewing at once', () => {
  /** A second copy of the session modules with its own memory, as another window has. */
  async function openWindow() {
    vi.resetModules()
    const windowHooks = (await import('./hooks')).hooks
    const session = await import('./session')
    return { hooks: windowHooks, session }
  }

  it('the window that waited for the lock sends the token its predecessor stored', async () => {
    vi.stubGlobal('navigator', { ...navigator, locks: fakeLocks() })
    // One credential store and one server for both windows; every renewal rotates the token.
    const credentials = memoryTokens('R1')
    let issued = 1
    const refreshBodies: unknown[] = []
    fakeServer(async (request: SentRequest) => {
      refreshBodies.push(request.body)
      const { refresh_token } = request.body as { refresh_token: string }
      if (refresh_token !== `R${issued}`) return answer(401, { error: { code: 'BAD_REFRESH', message: 'x' } })
      await new Promise((resolve) => setTimeout(resolve, 5))
      issued += 1
      return answer(200, { data: loginResult('U1', `A${issued}`, `R${issued}`) })
    })
    localStorage.setItem('dv_session', '1')
    const [one, two] = [await openWindow(), await openWindow()]
    one.hooks.tokens = credentials
    two.hooks.tokens = credentials

    expect(await Promise.all([one.session.refreshSession(), two.session.refreshSession()])).toEqual([true, true])
    expect(refreshBodies).toEqual([{ refresh_token: 'R1' }, { refresh_token: 'R2' }])
    expect(credentials.value).toBe('R3')
    expect([one.session.accessToken(), two.session.accessToken()]).toEqual(['A2', 'A3'])
  })
})

describe('signOut', () => {
  it('tells the server, goes to sign-in while the user is still known, then forgets the session', async () => {
    hooks.tokens = memoryTokens('R1')
    await startSession(loginResult('U1', 'A1'))
    const sent = fakeServer(() => answer(204))
    const seenAtNavigation: unknown[] = []
    setSignInNavigation(() => seenAtNavigation.push(currentUser.value?.id))
    await signOut()
    expect(sent.map((r) => [r.method, r.path, r.body])).toEqual([['POST', '/auth/logout', { refresh_token: 'R1' }]])
    expect(seenAtNavigation).toEqual(['U1'])
    expect(currentUser.value).toBeNull()
    expect(localStorage.getItem('dv_session')).toBeNull()
  })

  it('ends the session even when the navigation fails', async () => {
    await startSession(loginResult('U1', 'A1'))
    fakeServer(() => answer(204))
    setSignInNavigation(() => Promise.reject(new Error('navigation aborted')))
    await expect(signOut()).rejects.toThrow('navigation aborted')
    expect(currentUser.value).toBeNull()
  })

  it.each([['offline' as const], [answer(500)]])('ends the session locally when the logout fails (%#)', async (reply) => {
    await startSession(loginResult('U1', 'A1'))
    fakeServer(() => reply)
    setSignInNavigation(() => undefined)
    await signOut()
    expect(currentUser.value).toBeNull()
    expect(accessToken()).toBeNull()
  })
})

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { i18n } from '@/i18n'
import { hooks } from './hooks'
import { responseCache, staleSince } from './cache'
import { startSession } from './session'
import { ApiError, apiRequest, rawRequest } from './transport'
import { answer, fakeServer, memoryTokens, resetCore, user } from './testing'

beforeEach(() => resetCore())
afterEach(() => resetCore())

async function signIn(token = 'A1') {
  fakeServer(() => answer(200, {}))
  await startSession({ access_token: token, user: user('U1') })
}

async function caught(call: Promise<unknown>): Promise<ApiError> {
  const error = await call.then(
    () => undefined,
    (e: unknown) => e,
  )
  expect(error).toBeInstanceOf(ApiError)
  return error as ApiError
}

describe('building a request', () => {
  it('sends to the API base with language, client headers, extra headers and credentials', async () => {
    i18n.global.locale.value = 'ar'
    hooks.headers = { 'X-Client': 'windows', 'X-App-Version': '1.0.0' }
    const sent = fakeServer(() => answer(200, { data: 1 }))
    await rawRequest('GET', '/notifications?per_page=20', undefined, { 'Idempotency-Key': 'k1' })
    const [request] = sent
    expect(request?.path).toBe('/notifications?per_page=20')
    expect(Object.fromEntries([...request!.headers].map(([name, value]) => [name.toLowerCase(), value]))).toEqual({
      'accept-language': 'ar',
      'x-client': 'windows',
      'x-app-version': '1.0.0',
      'idempotency-key': 'k1',
    })
    expect(request?.credentials).toBe('include')
  })

  it('sends no cookies when a token store keeps the refresh token', async () => {
    hooks.tokens = memoryTokens('R1')
    const sent = fakeServer(() => answer(200, { data: 1 }))
    await rawRequest('GET', '/x')
    expect(sent[0]?.credentials).toBe('omit')
  })

  it('lets extra headers replace client headers, and the bearer token replace both', async () => {
    await signIn('A1')
    hooks.headers = { 'X-Client': 'windows', Authorization: 'Basic x' }
    const sent = fakeServer(() => answer(200, {}))
    await rawRequest('GET', '/x', undefined, { 'x-client': 'other', authorization: 'Bearer forged' })
    expect(sent[0]?.headers.get('X-Client')).toBe('other')
    expect(sent[0]?.headers.get('Authorization')).toBe('Bearer A1')
  })

  it('keeps a caller Authorization header when no access token is held', async () => {
    const sent = fakeServer(() => answer(200, {}))
    await rawRequest('GET', '/x', undefined, { Authorization: 'Bearer mine' })
    expect(sent[0]?.headers.get('Authorization')).toBe('Bearer mine')
  })

  it.each([
    ['no body', undefined, null, undefined],
    ['an object', { a: 1 }, 'application/json', { a: 1 }],
    ['a list', [1, 2], 'application/json', [1, 2]],
    ['a text', 'hello', 'application/json', 'hello'],
    ['a number', 0, 'application/json', 0],
  ])('with %s sets Content-Type %s', async (_case, body, contentType, sentBody) => {
    const sent = fakeServer(() => answer(204))
    await rawRequest('POST', '/x', body)
    expect(sent[0]?.headers.get('Content-Type')).toBe(contentType)
    expect(sent[0]?.body).toEqual(sentBody)
  })

  it('sends a multipart body as prepared form data, never as JSON', async () => {
    const sent = fakeServer(() => answer(201, { data: { id: 'F' } }))
    const form = new FormData()
    form.append('purpose', 'attachment')
    form.append('file', new File(['%PDF'], 'a.pdf', { type: 'application/pdf' }))
    await rawRequest('POST', '/files', form)
    const body = sent[0]?.body
    expect(body).toBeInstanceOf(FormData)
    expect(body).not.toBe(form)
    expect((body as FormData).get('purpose')).toBe('attachment')
    expect(((body as FormData).get('file') as File).name).toBe('a.pdf')
    expect(sent[0]?.headers.get('Content-Type')).not.toBe('application/json')
  })
})

describe('the token calls', () => {
  it.each(['/auth/refresh', '/auth/logout'])('%s carries only the stored refresh token when the host keeps it', async (path) => {
    hooks.tokens = memoryTokens('R1')
    const sent = fakeServer(() => answer(204))
    await rawRequest('POST', path, { other: true })
    expect(sent[0]?.body).toEqual({ refresh_token: 'R1' })
    expect(sent[0]?.headers.get('Content-Type')).toBe('application/json')
  })

  it('sends an empty token when the store has none', async () => {
    hooks.tokens = memoryTokens(null)
    const sent = fakeServer(() => answer(204))
    await rawRequest('POST', '/auth/logout')
    expect(sent[0]?.body).toEqual({ refresh_token: '' })
  })

  it('sends the caller body without the host, and leaves other auth paths alone', async () => {
    const sent = fakeServer(() => answer(204))
    await rawRequest('POST', '/auth/logout')
    hooks.tokens = memoryTokens('R1')
    await rawRequest('POST', '/auth/login', { email: 'a@b.c' })
    expect(sent.map((r) => r.body)).toEqual([undefined, { email: 'a@b.c' }])
  })
})

describe('decoding the answer', () => {
  it.each([
    ['a record', { data: { id: 'X' } }, { id: 'X' }],
    ['a list without meta', { data: [1, 2] }, [1, 2]],
    [
      'a paged list, whole',
      { data: [1], meta: { total: 1, per_page: 20 }, unread: 3 },
      { data: [1], meta: { total: 1, per_page: 20 }, unread: 3 },
    ],
    ['JSON that is not an object', [1, 2], undefined],
  ])('%s', async (_case, body, result) => {
    fakeServer(() => answer(200, body))
    expect(await apiRequest('GET', '/x')).toEqual(result)
  })

  it('gives nothing for 204 and for a success that is not JSON', async () => {
    fakeServer(() => answer(204))
    expect(await apiRequest('DELETE', '/x')).toBeUndefined()
    fakeServer(() => new Response('<html>', { status: 200 }))
    expect(await apiRequest('GET', '/x')).toBeUndefined()
  })

  it.each([
    [
      'the server error',
      answer(422, { error: { code: 'VALIDATION', message: 'Bad input', fields: { phone: 'taken' } } }),
      [422, 'VALIDATION', 'Bad input', { phone: 'taken' }],
    ],
    ['an error without members', answer(404, { error: {} }), [404, 'SERVER', 'Something went wrong. Try again.', {}]],
    ['a body that is not JSON', new Response('Bad gateway', { status: 502 }), [502, 'SERVER', 'Something went wrong. Try again.', {}]],
  ])('raises ApiError from %s', async (_case, response, [status, code, message, fields]) => {
    fakeServer(() => response)
    const error = await caught(apiRequest('POST', '/x', {}))
    expect([error.status, error.code, error.message, error.fields]).toEqual([status, code, message, fields])
  })

  it('calls outdated on 426 and still raises it', async () => {
    hooks.outdated = vi.fn()
    fakeServer(() => answer(426, { error: { code: 'OUTDATED', message: 'Update' } }))
    const error = await caught(apiRequest('GET', '/dashboard'))
    expect(error.status).toBe(426)
    expect(hooks.outdated).toHaveBeenCalledOnce()
  })
})

describe('connectivity', () => {
  it('reports every answer as online and every missing answer as offline', async () => {
    const online = vi.fn()
    hooks.online = online
    fakeServer(() => answer(500))
    await caught(apiRequest('POST', '/x'))
    fakeServer(() => 'offline')
    await caught(apiRequest('POST', '/x'))
    expect(online.mock.calls).toEqual([[true], [false]])
  })

  it('raises OFFLINE in the current language for a path never cached', async () => {
    hooks.cache = responseCache
    i18n.global.locale.value = 'ar'
    fakeServer(() => 'offline')
    const error = await caught(apiRequest('GET', '/never'))
    expect([error.status, error.code, error.message, error.fields]).toEqual([
      0,
      'OFFLINE',
      'لا يوجد اتصال. تحقق من الإنترنت وحاول مرة أخرى.',
      {},
    ])
  })

  it('answers a GET from the cache when offline and records when it was fetched', async () => {
    hooks.cache = responseCache
    await signIn()
    vi.useFakeTimers({ now: 1_700_000_000_000, toFake: ['Date'] })
    fakeServer(() => answer(200, { data: [{ id: 'O1' }], meta: { total: 1, per_page: 20 } }))
    const fetched = await apiRequest('GET', '/delivery-orders?page=1')
    vi.setSystemTime(1_700_000_600_000)

    fakeServer(() => 'offline')
    expect(await apiRequest('GET', '/delivery-orders?page=1')).toEqual(fetched)
    expect(staleSince.value).toBe(1_700_000_000_000)
    const error = await caught(apiRequest('POST', '/delivery-orders?page=1', {}))
    expect(error.code).toBe('OFFLINE')

    fakeServer(() => answer(200, { data: [] }))
    await apiRequest('GET', '/other')
    expect(staleSince.value).toBeNull()
    vi.useRealTimers()
  })
})

describe('the language of a cached answer', () => {
  it('is the one the call was made in, even when the interface switched meanwhile', async () => {
    hooks.cache = responseCache
    await signIn()
    i18n.global.locale.value = 'ar'
    let release: (r: Response) => void = () => undefined
    const sent = fakeServer(() => new Promise<Response>((resolve) => (release = resolve)))
    const call = apiRequest('GET', '/delivery-orders/O1')
    await vi.waitFor(() => expect(sent).toHaveLength(1))
    i18n.global.locale.value = 'en'
    release(answer(200, { data: { status_text: 'في الطريق' } }))
    await call
    expect(responseCache.read('/delivery-orders/O1')).toBeUndefined()
    i18n.global.locale.value = 'ar'
    expect(responseCache.read('/delivery-orders/O1')).toEqual({ status_text: 'في الطريق' })
    expect(sent[0]?.headers.get('Accept-Language')).toBe('ar')
  })
})

describe('an expired access token', () => {
  function expiringServer(refresh: () => Response | 'offline') {
    return fakeServer((request) => {
      if (request.path === '/auth/refresh') return refresh()
      const bearer = request.headers.get('Authorization')
      return bearer === 'Bearer A2' ? answer(200, { data: request.path }) : answer(401, { error: { code: 'UNAUTHENTICATED', message: 'Sign in' } })
    })
  }
  const renewed = () => answer(200, { data: { access_token: 'A2', refresh_token: 'R2', user: user('U1') } })

  it('makes one renewal for ten requests and repeats each once', async () => {
    await signIn('A1')
    const sent = expiringServer(renewed)
    const paths = Array.from({ length: 10 }, (_, i) => `/orders/${i}`)
    expect(await Promise.all(paths.map((path) => apiRequest('GET', path)))).toEqual(paths)
    expect(sent.filter((r) => r.path === '/auth/refresh')).toHaveLength(1)
    for (const path of paths) {
      expect(sent.filter((r) => r.path === path).map((r) => r.headers.get('Authorization'))).toEqual(['Bearer A1', 'Bearer A2'])
    }
  })

  it('repeats a multipart call with the same parts', async () => {
    await signIn('A1')
    const sent = expiringServer(renewed)
    const form = new FormData()
    form.append('purpose', 'attachment')
    await apiRequest('POST', '/files', form)
    const repeats = sent.filter((r) => r.path === '/files').map((r) => (r.body as FormData).get('purpose'))
    expect(repeats).toEqual(['attachment', 'attachment'])
  })

  it.each([
    ['the refresh is refused', () => answer(401, { error: { code: 'BAD_REFRESH', message: 'x' } })],
    ['the refresh fails on the server', () => answer(500)],
  ])('raises the first 401 when %s', async (_case, refresh) => {
    await signIn('A1')
    expiringServer(refresh)
    const error = await caught(apiRequest('GET', '/orders'))
    expect([error.status, error.code, error.message]).toEqual([401, 'UNAUTHENTICATED', 'Sign in'])
  })

  it('raises the repeat 401 when the new token is refused too', async () => {
    await signIn('A1')
    const sent = fakeServer((request) =>
      request.path === '/auth/refresh' ? renewed() : answer(401, { error: { code: 'STILL', message: 'no' } }),
    )
    const error = await caught(apiRequest('GET', '/orders'))
    expect(error.code).toBe('STILL')
    expect(sent.map((r) => r.path)).toEqual(['/orders', '/auth/refresh', '/orders'])
  })

  it('does not fall back to the cache when the renewal finds no server', async () => {
    hooks.cache = responseCache
    await signIn('A1')
    responseCache.write('/orders', ['cached'])
    expiringServer(() => 'offline')
    const error = await caught(apiRequest('GET', '/orders'))
    expect(error.code).toBe('OFFLINE')
  })

  it('never renews for a 401 on an auth path', async () => {
    await signIn('A1')
    const sent = fakeServer(() => answer(401, { error: { code: 'BAD_CREDENTIALS', message: 'Wrong' } }))
    const error = await caught(apiRequest('POST', '/auth/login', { email: 'a' }))
    expect(error.code).toBe('BAD_CREDENTIALS')
    expect(sent.map((r) => r.path)).toEqual(['/auth/login'])
  })
})

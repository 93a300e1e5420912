import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { hooks } from './hooks'
import { fileAddress, openFile, downloadFile } from './files'
import { startSession } from './session'
import { ApiError } from './transport'
import { answer, fakeServer, resetCore, user } from './testing'

beforeEach(() => resetCore())
afterEach(() => {
  vi.restoreAllMocks()
  resetCore()
})

describe('fileAddress', () => {
  it.each([
    ['/storage/p.webp', 'http://127.0.0.1:8787/storage/p.webp'],
    // Without the slash the text after the origin could name another host.
    ['@evil.example/x', 'http://127.0.0.1:8787/@evil.example/x'],
  ])('%s → %s', (path, address) => {
    expect(fileAddress(path)).toBe(address)
  })
})

describe('downloadFile', () => {
  async function signedIn() {
    fakeServer(() => answer(200))
    localStorage.setItem('dv_session', '1')
    await startSession({ access_token: 'A1', user: user('U1') })
  }

  it('hands the bytes and the name to the save hook, without touching the cache', async () => {
    await signedIn()
    const cache = { read: vi.fn(), write: vi.fn(), clear: vi.fn(), missed: vi.fn() }
    hooks.cache = cache
    const saveFile = vi.fn(async () => undefined)
    hooks.saveFile = saveFile
    const sent = fakeServer(() => new Response(new Uint8Array([1, 2, 255]), { status: 200 }))
    await downloadFile('/reports/orders.csv?from=2025-01-01', 'dunvelo-orders.csv')
    expect(saveFile).toHaveBeenCalledWith('dunvelo-orders.csv', new Uint8Array([1, 2, 255]))
    expect(sent[0]?.headers.get('Authorization')).toBe('Bearer A1')
    expect(cache.write).not.toHaveBeenCalled()
  })

  it('retries once after a renewal', async () => {
    await signedIn()
    hooks.saveFile = vi.fn(async () => undefined)
    const sent = fakeServer((request) => {
      if (request.path === '/auth/refresh') return answer(200, { data: { access_token: 'A2', user: user('U1') } })
      return request.headers.get('Authorization') === 'Bearer A2' ? new Response('a,b') : answer(401)
    })
    await downloadFile('/reports/x.csv', 'x.csv')
    expect(sent.map((r) => r.path)).toEqual(['/reports/x.csv', '/auth/refresh', '/reports/x.csv'])
    expect(hooks.saveFile).toHaveBeenCalledOnce()
  })

  it.each([
    ['refused again after the renewal', 401],
    ['a server failure', 500],
  ])('raises ApiError with code SERVER on %s', async (_case, status) => {
    await signedIn()
    fakeServer((request) =>
      request.path === '/auth/refresh'
        ? answer(200, { data: { access_token: 'A2', user: user('U1') } })
        : answer(status, { error: { code: 'IGNORED', message: 'ignored' } }),
    )
    const error = await downloadFile('/reports/x.csv', 'x.csv').catch((e: unknown) => e)
    expect(error).toBeInstanceOf(ApiError)
    expect([(error as ApiError).status, (error as ApiError).code, (error as ApiError).message]).toEqual([
      status,
      'SERVER',
      'Something went wrong. Try again.',
    ])
  })

  it('raises OFFLINE when the connection breaks off in the middle of the file', async () => {
    hooks.saveFile = vi.fn(async () => undefined)
    const broken = new ReadableStream({
      start(controller) {
        controller.enqueue(new TextEncoder().encode('a,b\n'))
        controller.error(new TypeError('network error'))
      },
    })
    fakeServer(() => new Response(broken, { status: 200 }))
    const error = await downloadFile('/reports/x.csv', 'x.csv').catch((e: unknown) => e)
    expect(error).toBeInstanceOf(ApiError)
    expect([(error as ApiError).status, (error as ApiError).code]).toEqual([0, 'OFFLINE'])
    expect(hooks.saveFile).not.toHaveBeenCalled()
  })

  it('saves through the browser when there is no save hook', async () => {
    fakeServer(() => new Response('a,b'))
    vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:x')
    vi.spyOn(URL, 'revokeObjectURL').mockReturnValue(undefined)
    const clicked: string[] = []
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(`${this.download} ${this.getAttribute('href')}`)
    })
    await downloadFile('/reports/x.csv', 'x.csv')
    expect(clicked).toEqual(['x.csv blob:x'])
  })
})

describe('openFile', () => {
  it('passes the full address to the system program inside the host, opening no window', async () => {
    const openUrl = vi.fn(async () => undefined)
    hooks.openUrl = openUrl
    const open = vi.spyOn(window, 'open')
    const sent = fakeServer(() => answer(200, { data: { url: '/files/F1/raw?sig=abc' } }))
    await openFile('F1')
    expect(sent[0]?.path).toBe('/files/F1')
    expect(openUrl).toHaveBeenCalledWith('http://127.0.0.1:8787/files/F1/raw?sig=abc')
    expect(open).not.toHaveBeenCalled()
  })

  it('in a browser opens the window before waiting, cuts its link back, then loads the address', async () => {
    const opened = { opener: {} as unknown, location: { href: '' } }
    const open = vi.spyOn(window, 'open').mockReturnValue(opened as unknown as Window)
    let release: (r: Response) => void = () => undefined
    fakeServer(() => new Promise<Response>((resolve) => (release = resolve)))
    const opening = openFile('F1')
    expect(open).toHaveBeenCalledWith('', '_blank')
    release(answer(200, { data: { url: '/files/F1/raw' } }))
    await opening
    expect(opened.opener).toBeNull()
    expect(opened.location.href).toBe('http://127.0.0.1:8787/files/F1/raw')
  })

  it('encodes the file id into one path segment', async () => {
    hooks.openUrl = vi.fn(async () => undefined)
    const sent = fakeServer(() => answer(200, { data: { url: '/x' } }))
    await openFile('../me?x=1')
    expect(sent[0]?.path).toBe('/files/..%2Fme%3Fx%3D1')
  })

  it('raises the server refusal and leaves the empty window open', async () => {
    const opened = { opener: {}, location: { href: '' } }
    vi.spyOn(window, 'open').mockReturnValue(opened as unknown as Window)
    fakeServer(() => answer(404, { error: { code: 'NOT_FOUND', message: 'Not found' } }))
    await expect(openFile('F1')).rejects.toMatchObject({ status: 404, code: 'NOT_FOUND' })
    expect(opened.location.href).toBe('')
  })
})

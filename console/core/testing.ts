// Test support for the client core and the screens: a fake server behind
// `fetch`, a reset of the core's shared state between tests, and screens
// mounted behind a router for a signed-in user.
import { afterEach, beforeEach, vi } from 'vitest'
import { flushPromises, mount, type DOMWrapper } from '@vue/test-utils'
import { h, nextTick } from 'vue'
import { RouterView, createMemoryHistory, createRouter, type RouteRecordRaw } from 'vue-router'
import { i18n, type Locale } from '@/i18n'
import { hooks, type PlatformHooks } from './hooks'
import { endSession, startSession } from './session'
import { apiBase } from './transport'

export interface SentRequest {
  method: string
  path: string
  headers: Headers
  /** Parsed JSON body, the FormData itself, or undefined. */
  body: unknown
  credentials: RequestCredentials | undefined
}

export type Answer = Response | 'offline'
export type Handler = (request: SentRequest) => Answer | Promise<Answer>

/** The requests sent, each as its method and path: what a test compares. */
export const calls = (sent: SentRequest[]) => sent.map((request) => `${request.method} ${request.path}`)

/** What a number box's own check says of each typed text ('' when it takes it); the box is left empty. */
export async function numberFaults(box: DOMWrapper<Element>, texts: string[]): Promise<string[]> {
  const faults: string[] = []
  for (const text of texts) {
    await box.setValue(text)
    await nextTick()
    faults.push((box.element as HTMLInputElement).validationMessage)
  }
  await box.setValue('')
  return faults
}

/** A screen that draws nothing, on the routes a tested screen links to. */
export const Blank = { render: () => null }

/** A JSON answer. */
export function answer(status: number, body?: unknown): Response {
  return new Response(body === undefined ? null : JSON.stringify(body), {
    status,
    headers: { 'Content-Type': 'application/json' },
  })
}

/** Replaces `fetch` by the handler; returns the list of requests sent. */
export function fakeServer(handler: Handler): SentRequest[] {
  const sent: SentRequest[] = []
  vi.stubGlobal('fetch', async (url: string, init: RequestInit = {}) => {
    const body = init.body
    const request: SentRequest = {
      method: init.method ?? 'GET',
      path: url.startsWith(apiBase) ? url.slice(apiBase.length) : url,
      headers: new Headers(init.headers),
      body: typeof body === 'string' ? JSON.parse(body) : (body ?? undefined),
      credentials: init.credentials,
    }
    sent.push(request)
    const result = await handler(request)
    if (result === 'offline') throw new TypeError('Failed to fetch')
    return result
  })
  return sent
}

/** Back to a fresh start: no hooks, no session, empty store, the given language. */
export function resetCore(locale: Locale = 'en'): void {
  const record: Partial<PlatformHooks> = hooks
  for (const key of Object.keys(record) as (keyof PlatformHooks)[]) delete record[key]
  hooks.headers = {}
  endSession()
  localStorage.clear()
  i18n.global.locale.value = locale
  vi.unstubAllGlobals()
}

/** For a file of screen tests: each test starts on a fresh core in the language and leaves an empty page. */
export function freshScreenEachTest(locale: Locale = 'en'): void {
  beforeEach(() => resetCore(locale))
  afterEach(() => {
    document.body.innerHTML = ''
    resetCore()
  })
}

/** A user record with the given id. */
export function user(id: string, role = 'admin') {
  return {
    id,
    name: `User ${id}`,
    email: `${id}@example.com`,
    phone: '0912345678',
    role,
    organization_type: null,
    status: 'active',
    status_reason: null,
    email_verified: true,
    two_step: false,
  }
}

/** A token store in memory, as the host keeps it. */
export function memoryTokens(initial: string | null = null) {
  const store = {
    value: initial,
    read: vi.fn(async () => store.value),
    write: vi.fn(async (value: string) => {
      store.value = value
    }),
    clear: vi.fn(async () => {
      store.value = null
    }),
  }
  return store
}

/** Any screens' routes, at the address, for a user of the role; `role` null: nobody signed in. */
export async function mountRoutes(
  routes: RouteRecordRaw[],
  address: string,
  handler: Handler,
  role: string | null = 'admin',
  account: object = {},
) {
  const sent = fakeServer(handler)
  const router = createRouter({ history: createMemoryHistory(), routes })
  if (role) await startSession({ access_token: 'A', user: { ...user('U1', role), ...account } })
  await router.push(address)
  const wrapper = mount({ render: () => h(RouterView) }, { global: { plugins: [router, i18n] }, attachTo: document.body })
  await flushPromises()
  return { wrapper, router, sent }
}

export const t = (key: string) => i18n.global.t(key)

/** Types a date into a date box as a person would; answers the box's own fault code, '' when it has none. */
export async function typeDate(box: { element: Element; setValue(value: string): Promise<void> }, text: string): Promise<string> {
  await box.setValue(text)
  return (box.element as HTMLInputElement).validationMessage
}

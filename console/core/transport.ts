// Every call to the platform server: builds the request, sends it, and turns the
// answer into a value or an ApiError. Renews an expired access token once, answers
// a GET from the response cache when the server cannot be reached, and reports
// connectivity and an outdated client through the hooks.
import { i18n } from '@/i18n'
import { hooks } from './hooks'
import { prepareUpload } from './upload'

/** Origin of the platform server, fixed at build time. */
export const serverOrigin: string = import.meta.env.DV_SERVER_ORIGIN
export const apiBase = `${serverOrigin}/api/v1`

export type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE'

/** The server's error codes per request field. */
export type FieldErrors = Record<string, string>

/** The one error kind of the transport; `status` 0 and `code` "OFFLINE" when no answer arrived. */
export class ApiError extends Error {
  override readonly name = 'ApiError'
  readonly status: number
  readonly code: string
  readonly fields: FieldErrors

  constructor(status: number, code: string, message: string, fields: FieldErrors = {}) {
    super(message)
    this.status = status
    this.code = code
    this.fields = fields
  }
}

/** A paged answer, returned whole: `data`, `meta` and list-level members such as `unread`. */
export interface Paged<T> {
  data: T[]
  meta: { total: number; per_page: number; [figure: string]: unknown }
  [member: string]: unknown
}

const tokenPaths = new Set(['/auth/refresh', '/auth/logout'])

/** What the transport needs of the session: the access token to send, and a renewal after a 401. */
export interface SessionLink {
  accessToken(): string | null
  /** True when a new access token is in place. */
  renew(): Promise<boolean>
}

// The session links itself in as it loads, so the transport depends on nothing above it.
let session: SessionLink = { accessToken: () => null, renew: async () => false }

export function linkSession(link: SessionLink): void {
  session = link
}

/** The error of a call that got no (complete) answer, in the current language. */
export function offlineError(): ApiError {
  return new ApiError(0, 'OFFLINE', i18n.global.t('errors.offline'))
}

/**
 * Sends one request and returns the answer whatever its status.
 * Raises ApiError "OFFLINE" when no answer arrives.
 */
export async function rawRequest(
  method: Method,
  path: string,
  body?: unknown,
  extraHeaders: Record<string, string> = {},
): Promise<Response> {
  // The language at the moment of the call, before anything is awaited:
  // apiRequest keys the cached answer by the same reading.
  const language = i18n.global.locale.value
  // Read now, so a call that waited for the renewal lock sends the newest token.
  if (hooks.tokens && tokenPaths.has(path)) {
    body = { refresh_token: (await hooks.tokens.read()) ?? '' }
  }
  const payload =
    body instanceof FormData
      ? await prepareUpload(body)
      : body === undefined || body === null
        ? undefined
        : JSON.stringify(body)

  const headers = new Headers({ 'Accept-Language': language })
  for (const [name, value] of Object.entries(hooks.headers)) headers.set(name, value)
  for (const [name, value] of Object.entries(extraHeaders)) headers.set(name, value)
  const token = session.accessToken()
  if (token) headers.set('Authorization', `Bearer ${token}`)
  // A multipart body gets its Content-Type, with the boundary, from fetch.
  if (typeof payload === 'string') headers.set('Content-Type', 'application/json')

  let answer: Response
  try {
    answer = await fetch(apiBase + path, {
      method,
      headers,
      body: payload,
      // Without a token store the browser keeps the refresh token as a cookie;
      // with one (inside the host) no cookie may ever reach the web view's storage.
      credentials: hooks.tokens ? 'omit' : 'include',
    })
  } catch {
    hooks.online?.(false)
    throw offlineError()
  }
  hooks.online?.(true)
  return answer
}

type Envelope = {
  data?: unknown
  meta?: unknown
  error?: { code?: unknown; message?: unknown; fields?: unknown }
}

/** The answer's body as a JSON object; anything else counts as an empty object. */
export async function readEnvelope(answer: Response): Promise<Envelope> {
  try {
    const value: unknown = await answer.json()
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? value : {}
  } catch {
    return {}
  }
}

function errorFrom(status: number, envelope: Envelope): ApiError {
  const { code, message, fields } = envelope.error ?? {}
  const fieldErrors: FieldErrors = {}
  if (typeof fields === 'object' && fields !== null) {
    for (const [name, value] of Object.entries(fields)) {
      if (typeof value === 'string') fieldErrors[name] = value
    }
  }
  return new ApiError(
    status,
    typeof code === 'string' && code ? code : 'SERVER',
    typeof message === 'string' && message ? message : i18n.global.t('errors.server'),
    fieldErrors,
  )
}

/**
 * Calls the API: the answer's `data`, the whole answer when it is paged, or
 * undefined for 204. Raises ApiError for every failure that the cache cannot
 * stand in for.
 */
export async function apiRequest<T = unknown>(
  method: Method,
  path: string,
  body?: unknown,
  extraHeaders?: Record<string, string>,
): Promise<T> {
  // The answer's texts are in the language asked for, even if the interface
  // switches while the call waits; its cache key must say so.
  let language = i18n.global.locale.value
  let answer: Response
  try {
    answer = await rawRequest(method, path, body, extraHeaders)
  } catch (error) {
    const cached = method === 'GET' ? hooks.cache?.read(path) : undefined
    if (cached === undefined) throw error
    hooks.cache?.missed(path)
    return cached as T
  }

  if (answer.status === 426) hooks.outdated?.()
  if (answer.status === 401 && !path.startsWith('/auth/') && (await session.renew())) {
    language = i18n.global.locale.value
    answer = await rawRequest(method, path, body, extraHeaders)
  }
  if (answer.status === 204) return undefined as T

  const envelope = await readEnvelope(answer)
  if (!answer.ok) throw errorFrom(answer.status, envelope)
  const result = 'meta' in envelope ? envelope : envelope.data
  if (method === 'GET') hooks.cache?.write(path, result, language)
  return result as T
}

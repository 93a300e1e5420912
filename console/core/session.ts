// Who is signed in: the access token (memory only), the observable current user,
// the session flag, and the single-flight renewal of the access token.
import { shallowRef } from 'vue'
import { hooks } from './hooks'
import { ApiError, apiRequest, linkSession, rawRequest, readEnvelope } from './transport'
import { readStored, removeStored, writeStored } from './store'

export interface User {
  id: string
  name: string
  email: string
  phone: string
  role: string
  organization_type: string | null
  status: string
  status_reason: string | null
  email_verified: boolean
  two_step: boolean
  /** A new address asked for; `email` stays the account's until a link mailed to it is used. */
  pending_email?: string | null
}

export interface LoginResult {
  access_token: string
  refresh_token?: string | null
  user: User
}

const sessionFlag = 'dv_session'
const userPath = '@user'
const lockName = 'dv-refresh'

/** The signed-in user, or null. Written only by this module. */
export const currentUser = shallowRef<User | null>(null)

let heldToken: string | null = null
let renewal: Promise<boolean> | null = null
/** Counts `endSession` calls, so a renewal can tell that the session ended while it waited. */
let sessionsEnded = 0
let navigateToSignIn: () => unknown = () => undefined

/** The access token currently held, or null. */
export function accessToken(): string | null {
  return heldToken
}

/** The navigation registers how `signOut` reaches the sign-in screen. */
export function setSignInNavigation(navigate: () => unknown): void {
  navigateToSignIn = navigate
}

/** Adopts a login result. Fails when the refresh token cannot be stored. */
export async function startSession(result: LoginResult): Promise<void> {
  // A renewal keeps the cache, so answers survive a restart of the program.
  if (result.user.id !== currentUser.value?.id && !renewal) hooks.cache?.clear()
  heldToken = result.access_token
  currentUser.value = result.user
  writeStored(sessionFlag, '1')
  hooks.cache?.write(userPath, result.user)
  if (result.refresh_token) await hooks.tokens?.write(result.refresh_token)
}

/**
 * Puts the server's newer record of the signed-in person in place, also as the
 * cached user that a start without a connection shows.
 */
export function replaceCurrentUser(user: User): void {
  currentUser.value = user
  hooks.cache?.write(userPath, user)
}

/** Forgets the session: token, user, flag, stored refresh token and cache. */
export function endSession(): void {
  sessionsEnded += 1
  heldToken = null
  currentUser.value = null
  removeStored(sessionFlag)
  hooks.tokens?.clear().catch(() => undefined)
  hooks.cache?.clear()
}

/** `endedBefore`: the count of ended sessions when the renewal was asked for. */
async function renew(endedBefore: number): Promise<boolean> {
  let answer: Response
  try {
    answer = await rawRequest('POST', '/auth/refresh')
  } catch (error) {
    if (error instanceof ApiError && error.code === 'OFFLINE') {
      const cached = hooks.cache?.read(userPath)
      if (cached !== undefined) currentUser.value = cached as User
    }
    throw error
  }
  if (answer.ok) {
    const { data } = await readEnvelope(answer)
    // Signed out meanwhile: adopting the new tokens would undo the sign-out.
    if (sessionsEnded !== endedBefore) return false
    await startSession(data as LoginResult)
    return true
  }
  if (answer.status === 401) endSession()
  return false
}

/** Serialises renewals across windows, so no two send the same refresh token. */
function underLock(task: () => Promise<boolean>): Promise<boolean> {
  const locks = typeof navigator === 'undefined' ? undefined : navigator.locks
  return locks ? locks.request(lockName, task) : task()
}

/**
 * Renews the access token: true when a new one is in place. Every caller during
 * a renewal shares it. May raise ApiError "OFFLINE".
 */
export function refreshSession(): Promise<boolean> {
  if (readStored(sessionFlag) !== '1') return Promise.resolve(false)
  if (renewal) return renewal
  // Counted before the lock is waited for: a sign-out meanwhile counts too.
  const endedBefore = sessionsEnded
  const running = underLock(() => renew(endedBefore)).finally(() => {
    renewal = null
  })
  renewal = running
  return running
}

linkSession({ accessToken, renew: refreshSession })

/** Tells the server, goes to sign-in, then forgets the session. */
export async function signOut(): Promise<void> {
  try {
    await apiRequest('POST', '/auth/logout')
  } catch {
    // The session ends locally whatever the server says.
  }
  try {
    await navigateToSignIn()
  } finally {
    endSession()
  }
}

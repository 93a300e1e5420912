import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { i18n } from '@/i18n'
import { responseCache, staleSince } from './cache'
import { hooks } from './hooks'
import { startSession } from './session'
import { resetCore, user } from './testing'

beforeEach(() => {
  resetCore()
  hooks.cache = responseCache
})
afterEach(() => resetCore())

const signIn = () => startSession({ access_token: 'A1', user: user('U1') })

describe('what is stored', () => {
  it.each([
    // path, signed in, stored
    ['/delivery-orders?status=available&page=1', true, true],
    ['/delivery-orders', false, false],
    ['/public/content/about', false, true],
    ['/public', false, true],
    ['/reference/states', false, true],
    ['/app-version', false, true],
    ['/publicity', false, false],
    ['/me', true, false],
    ['/me/dashboard', true, false],
    ['/me?x=1', true, false],
    ['/messages', true, true],
    ['/files', true, false],
    ['/files/01HZX8Q2W3E4R5T6Y7U8I9O0PA', true, false],
    ['@user', false, true],
  ])('%s (signed in: %s) → %s', async (path, signedIn, stored) => {
    if (signedIn) await signIn()
    responseCache.write(path, { v: 1 })
    expect(responseCache.read(path)).toEqual(stored ? { v: 1 } : undefined)
  })

  it('keys answers by language, and the user without one', async () => {
    await signIn()
    i18n.global.locale.value = 'ar'
    responseCache.write('/delivery-orders?page=1', ['ar'])
    expect(Object.keys(localStorage).sort()).toEqual(['dv_cache:@user', 'dv_cache:ar/delivery-orders?page=1', 'dv_session'])
    i18n.global.locale.value = 'en'
    expect(responseCache.read('/delivery-orders?page=1')).toBeUndefined()
    expect(responseCache.read('@user')).toEqual(user('U1'))
  })

  it('stores the time and the value as JSON', async () => {
    vi.useFakeTimers({ now: 1_741_355_109_000, toFake: ['Date'] })
    await signIn()
    responseCache.write('/x', { a: [1] })
    expect(JSON.parse(localStorage.getItem('dv_cache:en/x')!)).toEqual({ at: 1_741_355_109_000, value: { a: [1] } })
    vi.useRealTimers()
  })

  it('reads a stored null, or an entry it cannot decode, as nothing', async () => {
    await signIn()
    responseCache.write('/null', null)
    localStorage.setItem('dv_cache:en/broken', '{not json')
    expect(responseCache.read('/null')).toBeUndefined()
    expect(responseCache.read('/broken')).toBeUndefined()
  })
})

describe('a full store', () => {
  it('drops the whole cache, keeps other keys, and raises nothing', async () => {
    await signIn()
    responseCache.write('/a', 1)
    localStorage.setItem('dv_lang', 'ar')
    const setItem = vi.spyOn(localStorage, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    expect(() => responseCache.write('/b', 2)).not.toThrow()
    setItem.mockRestore()
    expect(Object.keys(localStorage).sort()).toEqual(['dv_lang', 'dv_session'])
  })
})

describe('clearing', () => {
  it('removes every dv_cache: key and nothing else', async () => {
    await signIn()
    responseCache.write('/a', 1)
    for (const key of ['dv_lang', 'dv_nav_open', 'dv_idle_ms', 'dv_last_activity']) localStorage.setItem(key, '1')
    responseCache.clear()
    expect(Object.keys(localStorage).sort()).toEqual(['dv_idle_ms', 'dv_lang', 'dv_last_activity', 'dv_nav_open', 'dv_session'])
  })
})

describe('staleSince', () => {
  it('is set by a miss on a cached path, left alone by a miss on another, and cleared by any write', async () => {
    vi.useFakeTimers({ now: 1000, toFake: ['Date'] })
    await signIn()
    responseCache.write('/a', 1)
    vi.setSystemTime(5000)
    responseCache.missed('/never')
    expect(staleSince.value).toBeNull()
    responseCache.missed('/a')
    expect(staleSince.value).toBe(1000)
    responseCache.write('/me', {})
    expect(staleSince.value).toBeNull()
    vi.useRealTimers()
  })
})

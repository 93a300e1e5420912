import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory } from 'vue-router'
import { i18n } from '@/i18n'
import type { AccountFacts } from '@/model/roles'
import { createConsoleRouter } from './router'

const active = { status: 'active', email_verified: true, organization_type: null }
const users: Record<string, AccountFacts | null> = {
  'signed out': null,
  admin: { role: 'admin', ...active },
  employee: { role: 'employee', ...active },
  'pending employee': { role: 'employee', ...active, status: 'pending' },
  'unverified admin': { role: 'admin', ...active, email_verified: false },
  driver: { role: 'driver', ...active },
  organization: { role: 'organization', ...active, organization_type: 'company' },
}

/** Navigates like a first start and gives where the navigation ended. */
async function land(address: string, user: AccountFacts | null, refresh = vi.fn(async () => false)) {
  const router = createConsoleRouter(createMemoryHistory(), {
    currentUser: () => user,
    refreshSession: refresh,
  })
  await router.push(address)
  const { path, query } = router.currentRoute.value
  return { path, query, refresh }
}

beforeEach(() => localStorage.clear())

describe('where an address leads', () => {
  it.each([
    // address, who, stored language, expected path, expected next
    ['/', 'signed out', null, '/ar/login', '/ar/admin'],
    ['/', 'signed out', 'en', '/en/login', '/en/admin'],
    ['/', 'admin', 'en', '/en/admin', undefined],
    ['/fr/admin', 'admin', null, '/ar/admin', undefined],
    ['/fr/admin', 'admin', 'en', '/en/admin', undefined],
    ['/ar', 'admin', 'en', '/ar/admin', undefined],
    ['/en/nowhere', 'admin', 'en', '/en/admin', undefined],
    ['/ar/admin/nowhere', 'admin', 'en', '/en/admin', undefined],
    ['/ar/admin', 'signed out', null, '/ar/login', '/ar/admin'],
    ['/en/admin/orders?status=taken&page=2', 'signed out', null, '/en/login', '/en/admin/orders?status=taken&page=2'],
    ['/en/start?x=1', 'signed out', null, '/en/login', '/en/orders/new?x=1'],
    ['/ar/admin/orders/123', 'employee', null, '/ar/admin/orders/123', undefined],
    ['/ar/admin/audit-log', 'employee', null, '/ar/account', undefined],
    ['/ar/admin/audit-log', 'admin', null, '/ar/admin/audit-log', undefined],
    ['/en/admin/settings', 'employee', null, '/en/account', undefined],
    ['/en/admin/earnings', 'employee', null, '/en/account', undefined],
    ['/ar/admin/orders', 'pending employee', null, '/ar/account', undefined],
    ['/ar/admin', 'unverified admin', null, '/ar/account', undefined],
    ['/ar/notifications', 'unverified admin', null, '/ar/notifications', undefined],
    ['/ar/account', 'pending employee', null, '/ar/account', undefined],
    ['/ar/account', 'signed out', null, '/ar/login', '/ar/account'],
    ['/ar/admin', 'driver', null, '/ar/account', undefined],
    ['/en/available', 'driver', null, '/en/available', undefined],
    ['/en/available', 'admin', null, '/en/account', undefined],
    ['/en/orders/new', 'employee', null, '/en/orders/new', undefined],
    ['/en/fleet', 'organization', null, '/en/fleet', undefined],
    ['/en/fleet', 'admin', null, '/en/account', undefined],
    ['/ar/quotes/1', 'driver', null, '/ar/account', undefined],
    ['/ar/about', 'signed out', null, '/ar/about', undefined],
    ['/ar/delete-account', 'signed out', null, '/ar/delete-account', undefined],
    ['/ar/cookies', 'signed out', 'en', '/en/login', '/en/admin'],
    ['/en/register', 'signed out', null, '/en/register', undefined],
    ['/en/register/vehicle-partner', 'signed out', null, '/en/register/vehicle-partner', undefined],
    ['/en/register/admin', 'admin', null, '/ar/admin', undefined],
    ['/en/login?next=/en/admin', 'signed out', null, '/en/login', '/en/admin'],
  ])('%s as %s (stored %s) → %s, next %s', async (address, who, stored, path, next) => {
    if (stored) localStorage.setItem('dv_lang', stored)
    const landed = await land(address, users[who]!)
    expect(landed.path).toBe(path)
    expect(landed.query.next).toBe(next)
  })

  it('keeps the query through the start redirect', async () => {
    const landed = await land('/en/start?x=1', users.admin!)
    expect(landed).toMatchObject({ path: '/en/orders/new', query: { x: '1' } })
  })
})

describe('session renewal', () => {
  it('renews when nobody is signed in and admits the renewed user', async () => {
    let user: AccountFacts | null = null
    const refresh = vi.fn(async () => {
      user = users.admin!
      return true
    })
    const router = createConsoleRouter(createMemoryHistory(), { currentUser: () => user, refreshSession: refresh })
    await router.push('/ar/admin/users')
    expect(router.currentRoute.value.path).toBe('/ar/admin/users')
    expect(refresh).toHaveBeenCalledTimes(1)
  })

  it('does not renew while a user is signed in', async () => {
    const { refresh } = await land('/ar/admin', users.admin!)
    expect(refresh).not.toHaveBeenCalled()
  })

  it('treats a failed renewal as signed out', async () => {
    const landed = await land('/ar/admin', null, vi.fn(async () => Promise.reject(new Error('offline'))))
    expect(landed.path).toBe('/ar/login')
  })

  it('admits the cached user that an offline renewal put in place', async () => {
    let user: AccountFacts | null = null
    const refresh = vi.fn(async () => {
      user = users.employee!
      throw new Error('offline')
    })
    const router = createConsoleRouter(createMemoryHistory(), { currentUser: () => user, refreshSession: refresh })
    await router.push('/en/admin/orders')
    expect(router.currentRoute.value.path).toBe('/en/admin/orders')
  })
})

describe('language', () => {
  it('follows the address: catalogues, document language and direction, stored language', async () => {
    const router = createConsoleRouter(createMemoryHistory(), {
      currentUser: () => users.admin!,
      refreshSession: async () => false,
    })
    await router.push('/en/admin/orders?status=taken')
    expect([document.documentElement.lang, document.documentElement.dir]).toEqual(['en', 'ltr'])
    expect(i18n.global.locale.value).toBe('en')
    expect(localStorage.getItem('dv_lang')).toBe('en')

    const here = router.currentRoute.value
    await router.push({ name: here.name!, params: { ...here.params, lang: 'ar' }, query: here.query })
    expect(router.currentRoute.value.fullPath).toBe('/ar/admin/orders?status=taken')
    expect([document.documentElement.lang, document.documentElement.dir]).toEqual(['ar', 'rtl'])
    expect(localStorage.getItem('dv_lang')).toBe('ar')
  })
})

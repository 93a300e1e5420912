import { describe, expect, it } from 'vitest'
import { landingAfterSignIn, signInBody } from './landing'
import { keyInGroups } from './keyGroups'

const admin = { role: 'admin', status: 'active' }

describe('where sign-in leads', () => {
  it.each([
    ['/en/admin/orders?status=taken&page=2', admin, '/en/admin/orders?status=taken&page=2'],
    ['/ar/account', { role: 'driver', status: 'active' }, '/ar/account'],
    ['https://elsewhere.example/en/admin', admin, { name: 'admin', params: { lang: 'ar' } }],
    ['//elsewhere.example/en/', admin, { name: 'admin', params: { lang: 'ar' } }],
    ['/fr/admin', admin, { name: 'admin', params: { lang: 'ar' } }],
    ['/en', admin, { name: 'admin', params: { lang: 'ar' } }],
    [['/en/admin/users'], admin, { name: 'admin', params: { lang: 'ar' } }],
    [undefined, { role: 'employee', status: 'pending' }, { name: 'account', params: { lang: 'ar' } }],
    [undefined, { role: 'driver', status: 'active' }, { name: 'account', params: { lang: 'ar' } }],
    [undefined, { role: 'employee', status: 'active' }, { name: 'admin', params: { lang: 'ar' } }],
  ])('next %j for %j goes to %j', (next, user, target) => {
    expect(landingAfterSignIn(next, user, 'ar')).toEqual(target)
  })
})

describe('sign-in body', () => {
  it.each([
    ['', undefined],
    ['   ', undefined],
    [' 123456 ', '123456'],
    ['123456', '123456'],
  ])('code %j is sent as %j', (code, sent) => {
    const body = signInBody('a@b.test', 'pw', code)
    expect(body).toEqual(sent === undefined ? { email: 'a@b.test', password: 'pw' } : { email: 'a@b.test', password: 'pw', code: sent })
    expect('code' in body).toBe(sent !== undefined)
  })
})

describe('two-step key', () => {
  it.each([
    ['JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP', 'JBSW Y3DP EHPK 3PXP JBSW Y3DP EHPK 3PXP'],
    ['ABCDEFGHIJ', 'ABCD EFGH IJ'],
    ['ABCD', 'ABCD'],
    ['', ''],
  ])('%s is shown as "%s"', (secret, shown) => {
    expect(keyInGroups(secret)).toBe(shown)
  })
})

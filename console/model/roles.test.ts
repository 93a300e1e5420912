import { describe, expect, it } from 'vitest'
import { accountKind, isActiveAccount, isStaff } from './roles'

const user = { role: 'employee', status: 'active', email_verified: true, organization_type: null }

describe('isActiveAccount', () => {
  it.each([
    ['an active, verified user', user, true],
    ['nobody', null, false],
    ['a pending user', { ...user, status: 'pending' }, false],
    ['a suspended user', { ...user, status: 'suspended' }, false],
    ['an unverified user', { ...user, email_verified: false }, false],
  ])('%s → %s', (_, who, expected) => {
    expect(isActiveAccount(who)).toBe(expected)
  })
})

describe('isStaff', () => {
  it.each([
    ['admin', true],
    ['employee', true],
    ['organization', false],
    ['driver', false],
    ['', false],
  ])('%s → %s', (role, expected) => {
    expect(isStaff({ role })).toBe(expected)
  })
})

describe('accountKind', () => {
  it.each([
    [{ role: 'organization', organization_type: 'company' }, 'company'],
    [{ role: 'organization', organization_type: 'organization' }, 'organization'],
    [{ role: 'organization', organization_type: null }, 'organization'],
    [{ role: 'driver' }, 'driver'],
    [{ role: 'admin', organization_type: null }, 'admin'],
  ])('%j → %s', (who, kind) => {
    expect(accountKind(who)).toBe(kind)
  })
})

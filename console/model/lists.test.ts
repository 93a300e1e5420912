import { describe, expect, it } from 'vitest'
import { currencies, labelKey, orderStatuses, organizationTypes, serviceSlugs } from './lists'
import { nextOrderStatus } from './steps'

describe('labelKey', () => {
  it.each([
    [labelKey(orderStatuses, 'taken'), 'orders.status.taken'],
    [labelKey(organizationTypes, 'company'), 'roles.company'],
    [labelKey(serviceSlugs, 'end-to-end'), 'services.end-to-end.name'],
    [labelKey(currencies, 'USD'), 'USD'],
  ])('%s', (key, expected) => {
    expect(key).toBe(expected)
  })
})

describe('nextOrderStatus', () => {
  it.each([
    ['taken', 'processing'],
    ['processing', 'shipped'],
    ['shipped', 'delivered'],
    ['delivered', undefined],
    ['available', undefined],
    ['toString', undefined],
    ['__proto__', undefined],
  ])('%s → %s', (status, next) => {
    expect(nextOrderStatus(status)).toBe(next)
  })
})

import { describe, expect, it } from 'vitest'
import { i18n } from '@/i18n'
import * as lists from './lists'
import { currencies, labelKey, orderStatuses, organizationTypes, serviceSlugs, type ValueList } from './lists'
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

describe('every labelled value has its label in both catalogues', () => {
  const labelled = Object.entries(lists as Record<string, unknown>).filter(
    (entry): entry is [string, ValueList] =>
      typeof entry[1] === 'object' && entry[1] !== null && 'values' in entry[1] && 'namespace' in entry[1] && !!entry[1].namespace,
  )
  it.each(labelled)('%s', (_, list) => {
    const missing = (['ar', 'en'] as const).flatMap((locale) =>
      list.values.map((value) => labelKey(list, value)).filter((key) => !i18n.global.te(key, locale)).map((key) => `${locale}: ${key}`),
    )
    expect(missing).toEqual([])
  })
})

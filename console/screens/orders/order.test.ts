import { afterEach, describe, expect, it } from 'vitest'
import { hooks } from '@/core/hooks'
import { driversFor, mapLink, orderAmount, orderListAddress } from './order'

afterEach(() => delete hooks.mapUrl)

describe('order list address', () => {
  it.each([
    ['first page, nothing set', 1, '', '', {}, '/delivery-orders?page=1'],
    ['search and status in that order', 2, '0912', 'taken', {}, '/delivery-orders?page=2&q=0912&status=taken'],
    ['the reports tile', 1, '', '', { reports: '1' }, '/delivery-orders?page=1&reports=1'],
    ['any non-empty value counts, sent as 1', 1, '', 'available', { unclaimed: 'yes', reports: 'x' }, '/delivery-orders?page=1&status=available&reports=1&unclaimed=1'],
    ['empty or absent tile keys are left out', 1, '', '', { reports: '', unclaimed: null, other: '1' }, '/delivery-orders?page=1'],
    ['a repeated key with one value counts', 1, '', '', { reports: ['', '1'] }, '/delivery-orders?page=1&reports=1'],
  ])('%s', (_, page, q, status, query, expected) => {
    expect(orderListAddress(page, q, status, query)).toBe(expected)
  })
})

describe('order amount', () => {
  it.each([
    [{ fee: '2500', earns: 2000 }, { label: 'orders.price', amount: '2500' }],
    [{ fee: 0 }, { label: 'orders.price', amount: 0 }],
    [{ fee: null, earns: 1800 }, { label: 'orders.youEarn', amount: 1800 }],
    [{ earns: 1800 }, { label: 'orders.youEarn', amount: 1800 }],
    [{ fee: null, earns: null }, null],
    [{}, null],
  ])('%j', (order, expected) => {
    expect(orderAmount(order)).toEqual(expected)
  })
})

describe('map link', () => {
  it('points at the web map with the numbers as sent, zoom 16', () => {
    expect(mapLink({ lat: 15.5007, lng: 32.5599 })).toBe(
      'https://www.openstreetmap.org/?mlat=15.5007&mlon=32.5599#map=16/15.5007/32.5599',
    )
  })

  it('is the hook answer when a host supplies one', () => {
    hooks.mapUrl = ({ lat, lng }) => `geo:${lat},${lng}`
    expect(mapLink({ lat: 15.5, lng: 32.5, address: 'x' })).toBe('geo:15.5,32.5')
  })
})

it('drivers are kept only for the order category', () => {
  const drivers = [
    { id: 'A', name: 'A', phone: '1', driver: { delivery_category: 'car' } },
    { id: 'B', name: 'B', phone: '2', driver: { delivery_category: 'truck' } },
    { id: 'C', name: 'C', phone: '3', driver: null },
  ]
  expect(driversFor(drivers, 'car').map((driver) => driver.id)).toEqual(['A'])
  expect(driversFor(drivers, 'motorbike')).toEqual([])
})

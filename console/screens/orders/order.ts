// Delivery orders as the list and the detail read them, and the small rules
// both screens share.
import type { LocationQuery } from 'vue-router'
import { hooks } from '@/core/hooks'
import { listAddress } from '@/core/list'
import type { OrderStatus } from '@/model/lists'
import type { Amount, Charge } from '@/screens/payments/money'

export interface OrderRow {
  id: string
  number: string | number
  status: OrderStatus
  driver_report?: string | null
  fee?: Amount | null
  earns?: Amount | null
  pickup: { address?: string | null }
  dropoff: { address?: string | null }
  organization?: { name: string; phone?: string | null } | null
  category: string
  weight_kg: number | string
  created_at: string
}

export interface DeliveryPoint {
  address?: string | null
  lat: number
  lng: number
}

export interface HistoryEntry {
  at: string
  status: OrderStatus
  reason?: string | null
}

export interface Order extends OrderRow {
  actions?: string[] | null
  pickup: DeliveryPoint
  dropoff: DeliveryPoint
  quantity: number
  content: string
  distance_km: number | string
  recipient_name?: string | null
  recipient_phone?: string | null
  driver?: { name: string; phone?: string | null } | null
  notes?: string | null
  proof_file_id?: string | null
  charge?: Charge | null
  history?: HistoryEntry[] | null
}

export interface DriverChoice {
  id: string
  name: string
  phone: string
  driver?: { delivery_category?: string | null } | null
}

/** The route query keys that the dashboard's tiles set and the list passes on as `1`. */
const tileKeys = ['reports', 'unclaimed'] as const

function present(value: LocationQuery[string] | undefined): boolean {
  return Array.isArray(value) ? value.some((item) => !!item) : !!value
}

/** The address of one page of the order list: page, search, status, then the tiles' keys. */
export function orderListAddress(page: number, search: string, status: string, query: LocationQuery): string {
  return listAddress('/delivery-orders', page, [
    ['q', search],
    ['status', status],
    ...tileKeys.map((key): [string, string] => [key, present(query[key]) ? '1' : '']),
  ])
}

/** What the amount line shows: the fee, else what the driver earns, else nothing (paid by a solution). */
export function orderAmount(order: Pick<OrderRow, 'fee' | 'earns'>): { label: string; amount: Amount } | null {
  if (order.fee !== undefined && order.fee !== null) return { label: 'orders.price', amount: order.fee }
  if (order.earns !== undefined && order.earns !== null) return { label: 'orders.youEarn', amount: order.earns }
  return null
}

/** The web map address of a point, with the numbers as the server sent them. */
export function mapLink(point: DeliveryPoint): string {
  if (hooks.mapUrl) return hooks.mapUrl(point)
  const { lat, lng } = point
  return `https://www.openstreetmap.org/?mlat=${lat}&mlon=${lng}#map=16/${lat}/${lng}`
}

/** Drivers who serve the category. */
export function driversFor(drivers: DriverChoice[], category: string): DriverChoice[] {
  return drivers.filter((driver) => driver.driver?.delivery_category === category)
}

// Small tables derived from the value lists.
import type { OrderStatus, RentalUnit } from './lists'

const nextOrderStatuses: Partial<Record<OrderStatus, OrderStatus>> = {
  taken: 'processing',
  processing: 'shipped',
  shipped: 'delivered',
}

/** The status a delivery order advances to, or undefined when it has none. */
export function nextOrderStatus(status: string): OrderStatus | undefined {
  return Object.hasOwn(nextOrderStatuses, status) ? nextOrderStatuses[status as OrderStatus] : undefined
}

/** Statuses of a driver's current delivery, in the order in which it is looked for. */
export const currentDeliveryStatuses: readonly OrderStatus[] = ['taken', 'processing', 'shipped']

/** Largest whole number of a unit that one booking may last. */
export const longestBooking: Readonly<Record<RentalUnit, number>> = { hour: 240, day: 365, month: 24 }

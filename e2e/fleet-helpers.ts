// Shared steps of the fleet screens' end-to-end tests: Khartoum dates ahead of
// today, the demo's requests by status, and the records as the API gives them.
import { api, type Paged } from './orders-helpers'
import { dayMs, khartoumDay } from './rentals-helpers'

export interface FleetRequest {
  id: string
  number: number
  status: string
  currency?: string | null
  quoted_total?: number | string | null
  matches?: { vehicle_id: string; plate?: string | null }[] | null
  rentals?: { id: string; plate?: string | null; status: string }[] | null
  charges?: { id: string; status: string; period_start: string; period_end: string; can_pay: boolean }[] | null
}

export interface FreeVehicle {
  id: string
  plate?: string | null
  prices: { unit: string; price: number | string }[]
}

/** The Khartoum calendar date `days` from today. */
export function khartoumDate(days: number): string {
  return khartoumDay(Date.now() + days * dayMs)
}

/** The first demo request in the status (the demo has one in each). */
export async function demoRequest(token: string, status: string): Promise<FleetRequest> {
  const { data } = await api<Paged<FleetRequest>>(token, 'GET', `/fleet-requests?page=1&status=${status}`)
  const row = data.at(-1)
  if (!row) throw new Error(`the demo has no fleet request in status ${status}`)
  return api<FleetRequest>(token, 'GET', `/fleet-requests/${row.id}`)
}

export function fleetRequest(token: string, id: string): Promise<FleetRequest> {
  return api<FleetRequest>(token, 'GET', `/fleet-requests/${id}`)
}

// Shared steps of the booking screens' end-to-end tests: an offered vehicle of
// a partner with a driver price by the day, a free start date for it, the demo
// organization, and receipts uploaded as the client would.
import { API } from './harness'
import { api, pngPhoto, type Paged } from './orders-helpers'

interface PublicVehicle {
  prices: { unit: string; price: number | string; driver_price: number | string | null }[]
}

export interface Bookable {
  id: string
  owner: { name: string }
  /** A day's price and the driver's, as numbers. */
  day: number
  driver: number
}

/** An approved, listed vehicle that a partner owns and that has a driver price by the day. */
export async function bookableVehicle(token: string): Promise<Bookable> {
  const { data } = await api<Paged<{ id: string; service_status?: string }>>(
    token,
    'GET',
    '/vehicles?approval=approved&page=1',
  )
  for (const row of data) {
    if (row.service_status && row.service_status !== 'listed') continue
    const record = await api<{ owner?: { name: string } | null }>(token, 'GET', `/vehicles/${row.id}`)
    if (!record.owner) continue
    const offered = await api<PublicVehicle>(token, 'GET', `/public/vehicles/${row.id}`).catch(() => null)
    const day = offered?.prices.find((price) => price.unit === 'day')
    if (day && day.driver_price !== null) {
      return { id: row.id, owner: record.owner, day: Number(day.price), driver: Number(day.driver_price) }
    }
  }
  throw new Error('the demo has no offered partner vehicle with a driver price by the day')
}

export const dayMs = 86_400_000
/** The Khartoum calendar date of a moment: Khartoum keeps UTC+2 all year. */
export const khartoumDay = (ms: number) => new Date(ms + 7_200_000).toISOString().slice(0, 10)

/** A Khartoum date at least `ahead` days away and after every booking the vehicle already has. */
export async function freeStart(token: string, vehicleId: string, ahead = 30): Promise<string> {
  const busy = await api<{ end_at: string }[]>(token, 'GET', `/vehicles/${vehicleId}/availability`)
  const latest = Math.max(Date.now() + ahead * dayMs, ...busy.map((period) => Date.parse(period.end_at) + dayMs))
  return khartoumDay(latest)
}

/** The demo organization account's id. */
export async function organizationId(token: string, email: string): Promise<string> {
  const { data } = await api<Paged<{ id: string; email: string }>>(
    token,
    'GET',
    '/users?role=organization&status=active&per_page=100',
  )
  const found = data.find((user) => user.email === email)
  if (!found) throw new Error(`no active organization ${email}`)
  return found.id
}

/** A receipt picture sent for a charge, as the paying client's app sends it. */
export async function uploadReceipt(token: string, chargeId: string): Promise<void> {
  const body = new FormData()
  body.append('receipt', new Blob([new Uint8Array(pngPhoto(64, 48))], { type: 'image/png' }), 'receipt.png')
  const answer = await fetch(`${API}/charges/${chargeId}/payments`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}`, 'Idempotency-Key': crypto.randomUUID() },
    body,
  })
  if (!answer.ok) throw new Error(`receipt upload: ${answer.status} ${await answer.text()}`)
}

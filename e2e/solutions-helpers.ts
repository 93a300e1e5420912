// Shared steps of the solution screens' end-to-end tests: the record as the
// API gives it, and a shipment carried to its end by the demo driver's app.
import { API, apiSignIn, demo } from './harness'
import { api, pngPhoto } from './orders-helpers'

export interface Linked {
  id: string
  number: number | string
  status: string
}

export interface SolutionRecord {
  id: string
  number: number | string
  status: string
  actions: string[]
  offer_amount?: number | string | null
  charge?: { id: string; status: string } | null
  delivery_orders: Linked[]
  quote_requests?: Linked[]
}

export const solutionOf = (token: string, id: string) => api<SolutionRecord>(token, 'GET', `/solution-requests/${id}`)

/** The demo driver takes the order, carries it and delivers it with a photo, as its app does. */
export async function driverDelivers(orderId: string): Promise<void> {
  const { access_token: token } = await apiSignIn(demo.driver)
  const path = `/delivery-orders/${orderId}`
  await api(token, 'POST', `${path}/take`, {})
  // Status moves travel as the app sends them: multipart, the last with the photo.
  for (const to of ['processing', 'shipped', 'delivered']) {
    const body = new FormData()
    body.append('to', to)
    if (to === 'delivered') body.append('proof', new Blob([new Uint8Array(pngPhoto(64, 48))], { type: 'image/png' }), 'proof.png')
    const answer = await fetch(`${API}${path}/status`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Accept-Language': 'en' },
      body,
    })
    if (!answer.ok) throw new Error(`move to ${to}: ${answer.status} ${await answer.text()}`)
  }
}

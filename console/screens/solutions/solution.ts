// Solution requests as the server sends them, and the rules the solution
// screens draw and send them by.
import type { Currency, ValueOf, solutionStatuses } from '@/model/lists'
import type { Amount, Charge } from '@/screens/payments/money'
import type { Cited } from '@/screens/procurement/quote'

export type SolutionStatus = ValueOf<typeof solutionStatuses>
export type SolutionAction = 'price' | 'offer' | 'accept' | 'add_delivery' | 'add_quote_request' | 'start' | 'complete'

/** A shipment or quote request made for a solution. */
export interface Linked {
  id: string
  number: number | string
  status: string
}

export interface Solution extends Cited {
  id: string
  number: number | string
  status: SolutionStatus
  description: string
  needed_by?: string | null
  organization?: { name: string; phone?: string | null } | null
  attachment_file_id?: string | null
  offer_amount?: Amount | null
  currency?: Currency | null
  offer_note?: string | null
  actions: SolutionAction[]
  charge?: Charge | null
  delivery_orders: Linked[]
  quote_requests?: Linked[] | null
  history: { at: string; status: string }[]
}

export interface SolutionRow extends Cited {
  id: string
  number: number | string
  status: SolutionStatus
  offer_amount?: Amount | null
  currency?: Currency | null
  description: string
  organization?: { name: string } | null
  created_at: string
}

/** The offer's amount when one was made: absent, null and empty text all mean none. */
export function offerOf(record: { offer_amount?: Amount | null }): Amount | null {
  const amount = record.offer_amount
  return amount === undefined || amount === null || amount === '' ? null : amount
}

export interface OfferDraft {
  amount: number | ''
  currency: Currency
  note: string
}

/** The offer form as the record holds it: the amount as a plain number (text 1500.50 is 1500.5). */
export function offerDraft(record: Solution): OfferDraft {
  const amount = offerOf(record)
  return {
    amount: amount === null ? '' : Number(amount),
    currency: record.currency ?? 'SDG',
    note: record.offer_note ?? '',
  }
}

/** The offer as sent: the amount as a number, the note left out when empty. */
export function offerBody(draft: OfferDraft): Record<string, unknown> {
  const body: Record<string, unknown> = { amount: Number(draft.amount), currency: draft.currency }
  if (draft.note.trim()) body.note = draft.note
  return body
}

export interface SolutionDraft {
  organization_id: string
  description: string
  destination_city_id: string
  needed_by: string
}

/** A new request's body: optional members left out when empty, the client only when staff enter it. */
export function solutionBody(draft: SolutionDraft, attachment: string, withClient: boolean): Record<string, unknown> {
  const body: Record<string, unknown> = {
    description: draft.description,
    destination_city_id: draft.destination_city_id,
  }
  if (draft.needed_by) body.needed_by = draft.needed_by
  if (withClient) body.organization_id = draft.organization_id
  if (attachment) body.attachment_file_id = attachment
  return body
}

/** The colour of a status chip, borrowed from the order statuses of the same sense. */
export const chipTone: Readonly<Record<SolutionStatus, string>> = {
  submitted: 'available',
  pricing: 'processing',
  offered: 'requested',
  accepted: 'pending_payment',
  declined: 'cancelled',
  payment_confirmed: 'confirmed',
  in_progress: 'taken',
  completed: 'completed',
}

// The money records the screens share, and the table that turns the subject of
// a charge or payment into a link to its record.
import type { RouteLocationRaw } from 'vue-router'
import type { Currency } from '@/model/lists'

/** A decimal with at most two places, as the server sends it. */
export type Amount = number | string

export type ChargeStatus = 'unpaid' | 'processing' | 'paid' | 'refunded' | 'void'
export type ReceiptStatus = 'uploaded' | 'confirmed' | 'rejected'

/** A receipt sent for a charge. */
export interface Receipt {
  at: string
  status: ReceiptStatus
  reason?: string | null
  receipt_file_id: string
}

/** The payable part of an order, rental, fleet period or solution. */
export interface Charge {
  id: string
  status: ChargeStatus
  amount: Amount
  currency: Currency
  can_pay: boolean
  due_at?: string | null
  payments: Receipt[]
  period_start?: string | null
  period_end?: string | null
}

export interface BankAccount {
  id: string
  bank_name: string
  account_name: string
  account_number: string
  currency: Currency
}

export type ChargeKind = 'delivery' | 'rental' | 'fleet_period' | 'solution'

/** The record a charge or payment belongs to. */
export interface Subject {
  type: ChargeKind
  id: string
  number: string | number
}

/** A receipt in the staff queue. */
export interface Payment {
  id: string
  status: ReceiptStatus
  client: string
  subject?: Subject | null
  amount: Amount
  currency: Currency
  at: string
  reference?: string | null
  period_start?: string | null
  period_end?: string | null
  note?: string | null
  reason?: string | null
  refunded: Amount
  refund_due: boolean
  receipt_file_id: string
}

interface KindEntry {
  /** Route of the record for the other roles. */
  route: string
  /** Route of the record in the staff console. */
  staffRoute: string
  label: string
}

export const chargeKinds: Readonly<Record<ChargeKind, KindEntry>> = {
  delivery: { route: 'order', staffRoute: 'admin-order', label: 'payments.order' },
  rental: { route: 'booking', staffRoute: 'admin-rental', label: 'payments.booking' },
  fleet_period: { route: 'fleet-request', staffRoute: 'admin-fleet-request', label: 'fleet.contract' },
  solution: { route: 'solution', staffRoute: 'admin-solution', label: 'solutions.one' },
}

export interface SubjectLink {
  /** Catalogue key of the kind's label. */
  label: string
  /** "#" and the record's number. */
  number: string
  to: RouteLocationRaw
}

/**
 * The label and the staff route of a subject, or null when there is none or
 * its kind is one this console does not know.
 */
export function subjectLink(subject: Subject | null | undefined, lang: string): SubjectLink | null {
  const kind = subject && Object.hasOwn(chargeKinds, subject.type) ? chargeKinds[subject.type] : null
  if (!subject || !kind) return null
  return {
    label: kind.label,
    number: `#${subject.number}`,
    to: { name: kind.staffRoute, params: { lang, id: subject.id } },
  }
}

export const receiptStatusKeys: Readonly<Record<ReceiptStatus, string>> = {
  uploaded: 'payments.waiting',
  confirmed: 'payments.confirmed',
  rejected: 'payments.rejected',
}

/** Hundredths of an amount, so sums and differences are exact to the cent. */
export function cents(value: Amount): number {
  return Math.round(Number(value) * 100)
}

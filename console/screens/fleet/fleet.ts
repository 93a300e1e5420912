// Fleet requests: the records the screens read, the list's address, the offer
// editor's state and the bodies the screens send.
import { formatMoney, formatPeriod } from '@/core/format'
import { listAddress } from '@/core/list'
import { valueText } from '@/core/valueText'
import { fleetStatuses, fleetVehicleTypes, listingVehicleTypes, rentalUnits, type Currency, type ValueOf } from '@/model/lists'
import type { Amount, Charge } from '@/screens/payments/money'

export type FleetStatus = ValueOf<typeof fleetStatuses>
export type FleetType = ValueOf<typeof fleetVehicleTypes>
export type ListingType = ValueOf<typeof listingVehicleTypes>
/** An offer is priced by the day or by the month. */
export type OfferUnit = 'day' | 'month'

export const offerUnits: readonly OfferUnit[] = ['day', 'month']

export interface FleetRow {
  id: string
  number: number | string
  status: FleetStatus
  overdue_periods?: number | null
  quoted_total?: Amount | null
  currency?: Currency | null
  vehicle_count: number
  vehicle_type: FleetType
  location: string
  organization?: { name: string; contact_person?: string | null; phone?: string | null } | null
  start_date: string
  end_date: string
}

/** A vehicle as the platform describes it in an offer or among the free ones. */
export interface VehicleFacts {
  type: ListingType
  year?: number | null
  city_ar?: string | null
  city_en?: string | null
  plate?: string | null
  owner?: string | null
}

export interface Match extends VehicleFacts {
  vehicle_id: string
  photo_url?: string | null
  unit: OfferUnit
  price: Amount
}

export interface FleetBooking {
  id: string
  number: number | string
  type: ListingType
  plate?: string | null
  status: string
}

export interface FleetRequest extends FleetRow {
  actions: string[]
  with_driver: boolean
  requirements?: string | null
  attachment_file_id?: string | null
  matches?: Match[] | null
  rentals?: FleetBooking[] | null
  charges?: Charge[] | null
  history?: { at: string; status: string }[] | null
}

export interface ListedPrice {
  unit: string
  price: Amount
  driver_price?: Amount | null
}

export interface FreeVehicle extends VehicleFacts {
  id: string
  prices: ListedPrice[]
}

export function fleetListAddress(page: number, status: string, overdue: boolean): string {
  return listAddress('/fleet-requests', page, [
    ['status', status],
    ['overdue', overdue ? '1' : ''],
  ])
}

/** One free vehicle in the editor: picked or not, with the price as typed. */
export interface OfferLine {
  vehicle: FreeVehicle
  picked: boolean
  unit: OfferUnit
  /** Empty until a price is typed. */
  price: number | ''
}

export interface OfferDraft {
  currency: Currency
  lines: OfferLine[]
}

/**
 * The editor as it opens: in the request's currency (SDG before any offer),
 * each vehicle of the current offer picked with its unit and price.
 */
export function openOffer(request: Pick<FleetRequest, 'currency' | 'matches'>, free: FreeVehicle[]): OfferDraft {
  const offered = new Map((request.matches ?? []).map((match) => [match.vehicle_id, match]))
  return {
    currency: request.currency ?? 'SDG',
    lines: free.map((vehicle) => {
      const match = offered.get(vehicle.id)
      return match
        ? { vehicle, picked: true, unit: match.unit, price: Number(match.price) }
        : { vehicle, picked: false, unit: 'day', price: '' }
    }),
  }
}

export function pickedCount(draft: OfferDraft): number {
  return draft.lines.filter((line) => line.picked).length
}

/** The picked vehicles in the order the platform listed them. */
export function offerBody(draft: OfferDraft) {
  return {
    currency: draft.currency,
    matches: draft.lines
      .filter((line) => line.picked)
      .map((line) => ({ vehicle_id: line.vehicle.id, unit: line.unit, price: Number(line.price) })),
  }
}

type Translate = (key: string, values?: Record<string, unknown>) => string

/**
 * A free vehicle's listed prices, in SDG: "40,000 SDG / Day", with the driver's
 * price added only when drivers are asked for and the driver costs something.
 */
export function listedPrices(t: Translate, prices: ListedPrice[], withDriver: boolean): string {
  return prices
    .map((entry) => {
      const text = `${formatMoney(entry.price)} / ${valueText(t, rentalUnits, entry.unit)}`
      const driver = Number(entry.driver_price ?? 0)
      return withDriver && driver !== 0 ? `${text} (+${formatMoney(driver)})` : text
    })
    .join(' · ')
}

/** A payment period's title: its first and last day (the end sent is the day after). */
export function periodTitle(charge: Pick<Charge, 'period_start' | 'period_end'>): string {
  if (!charge.period_start || !charge.period_end) return ''
  return formatPeriod(charge.period_start, charge.period_end)
}

/** The late periods a row counts, or 0. */
export function overdueCount(row: Pick<FleetRow, 'overdue_periods'>): number {
  return Number(row.overdue_periods ?? 0)
}

/** The colour of each status's chip, from the tones the chips share. */
export const chipTone: Readonly<Record<FleetStatus, string>> = {
  pending: 'pending_payment',
  processing: 'processing',
  found: 'available',
  not_found: 'cancelled',
  approved: 'delivered',
  rejected: 'cancelled',
}

export interface FleetFields {
  vehicle_type: FleetType
  vehicle_count: number | ''
  start_date: string
  end_date: string
  location: string
  with_driver: boolean
  requirements: string
  organization_id: string
}

/** A new request starts for one 4x4 from today (in Khartoum), without a driver. */
export function emptyFleetFields(today: string): FleetFields {
  return {
    vehicle_type: 'suv_4x4',
    vehicle_count: 1,
    start_date: today,
    end_date: '',
    location: '',
    with_driver: false,
    requirements: '',
    organization_id: '',
  }
}

/** The request body: the client only when staff enter it, empty extras left out. */
export function fleetBody(fields: FleetFields, forClient: boolean, attachmentId: string | null) {
  return {
    vehicle_type: fields.vehicle_type,
    vehicle_count: Number(fields.vehicle_count),
    start_date: fields.start_date,
    end_date: fields.end_date,
    location: fields.location,
    with_driver: fields.with_driver,
    ...(fields.requirements ? { requirements: fields.requirements } : {}),
    ...(forClient ? { organization_id: fields.organization_id } : {}),
    ...(attachmentId ? { attachment_file_id: attachmentId } : {}),
  }
}

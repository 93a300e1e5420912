// Bookings as the list, the detail and the vehicle page read them, and the
// rules of the booking form.
import { fileAddress } from '@/core/files'
import type { Currency, RentalUnit, ValueOf, rentalStatuses } from '@/model/lists'
import { longestBooking } from '@/model/steps'
import type { Amount, Charge } from '@/screens/payments/money'

export type RentalStatus = ValueOf<typeof rentalStatuses>

export interface RentalRow {
  id: string
  number: string | number
  status: RentalStatus
  mine?: 'owner' | null
  total: Amount
  net?: Amount | null
  currency: Currency
  vehicle: { type: string; city_ar?: string | null; city_en?: string | null }
  organization?: { name: string; phone?: string | null } | null
  start_at: string
  end_at: string
}

export interface RentalHistoryEntry {
  at: string
  status: string
  reason?: string | null
}

export interface Rental extends RentalRow {
  actions?: string[] | null
  vehicle: RentalRow['vehicle'] & { photo_url?: string | null; year?: number | string | null; plate?: string | null }
  duration: number
  unit: RentalUnit
  with_driver: boolean
  owner?: { name: string; phone?: string | null } | null
  notes?: string | null
  commission?: Amount | null
  fleet_request?: { id: string; number: string | number } | null
  charge?: Charge | null
  history?: RentalHistoryEntry[] | null
}

export interface PriceEntry {
  unit: RentalUnit
  price: Amount
  driver_price: Amount | null
}

export interface PublicVehicle {
  photo_url?: string | null
  type: string
  year?: number | string | null
  city: { name_ar: string; name_en: string }
  driver_available: boolean
  prices: PriceEntry[]
}

export interface BusyPeriod {
  start_at: string
  end_at: string
}

/** History reasons the platform sends as codes, with the catalogue key of their text. */
export const rentalReasonKeys: Readonly<Record<string, string>> = { unpaid_expired: 'rental.expired' }

/** An owner is shown the share that reaches the owner; everyone else the price. */
export function rowAmount(row: Pick<RentalRow, 'mine' | 'total' | 'net'>): Amount {
  return row.mine === 'owner' && row.net !== undefined && row.net !== null ? row.net : row.total
}

/** The member of a bilingual pair for the display language. */
export function inLanguage(locale: string, ar: string | null | undefined, en: string | null | undefined): string {
  return (locale === 'ar' ? ar : en) ?? ''
}

/** A vehicle photo arrives as a signed path on the server, or as a full address. */
export function photoAddress(url: string): string {
  return /^https?:\/\//.test(url) ? url : fileAddress(url)
}

export interface BookingFields {
  unit: RentalUnit
  /** YYYY-MM-DD */
  date: string
  /** HH:MM, sent only for hours. */
  time: string
  /** Empty while the box is. */
  duration: number | ''
  with_driver: boolean
  notes: string
  organization_id: string
}

export function emptyBooking(today: string): BookingFields {
  return { unit: 'day', date: today, time: '09:00', duration: 1, with_driver: false, notes: '', organization_id: '' }
}

/** Day when the vehicle is priced by the day, else the unit of its first price. */
export function openingUnit(prices: PriceEntry[]): RentalUnit {
  return prices.some((entry) => entry.unit === 'day') ? 'day' : (prices[0]?.unit ?? 'day')
}

export function priceOf(prices: PriceEntry[], unit: RentalUnit): PriceEntry | undefined {
  return prices.find((entry) => entry.unit === unit)
}

export function offersDriver(entry: PriceEntry | undefined): boolean {
  return !!entry && entry.driver_price !== null && entry.driver_price !== undefined
}

/** In hundredths, so 0.1 + 0.2 prices add up exactly. */
export function previewAmount(prices: PriceEntry[], fields: BookingFields): number {
  const entry = priceOf(prices, fields.unit)
  if (!entry || fields.duration === '') return 0
  const driver = fields.with_driver && offersDriver(entry) ? Math.round(Number(entry.driver_price) * 100) : 0
  return ((Math.round(Number(entry.price) * 100) + driver) * Number(fields.duration)) / 100
}

export function longestOf(unit: RentalUnit): number {
  return longestBooking[unit]
}

export interface BookingBody {
  vehicle_id: string
  unit: RentalUnit
  start_at: string
  duration: number
  with_driver: boolean
  notes?: string
  organization_id?: string
}

/** `forClient`: staff booking on behalf of an organization. */
export function bookingBody(vehicleId: string, fields: BookingFields, forClient: boolean): BookingBody {
  const body: BookingBody = {
    vehicle_id: vehicleId,
    unit: fields.unit,
    start_at: fields.unit === 'hour' ? `${fields.date}T${fields.time}` : fields.date,
    // An emptied box sends 0, which the platform refuses at the field.
    duration: Number(fields.duration),
    with_driver: fields.with_driver,
  }
  if (fields.notes) body.notes = fields.notes
  if (forClient) body.organization_id = fields.organization_id
  return body
}

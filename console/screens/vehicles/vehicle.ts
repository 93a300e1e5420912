// Vehicles as the platform sends them, the form's state, and the bodies the
// form sends: one place for the rules, so the screens only draw.
import { listAddress } from '@/core/list'
import { listingVehicleTypes, rentalUnits, type RentalUnit, type ValueOf } from '@/model/lists'

export type VehicleType = ValueOf<typeof listingVehicleTypes>
export type Approval = 'under_review' | 'approved' | 'rejected'

interface CityName {
  name_ar: string
  name_en: string
}

export interface VehicleRow {
  id: string
  type: VehicleType
  plate: string
  approval: Approval
  service_status: 'listed' | 'paused'
  city: CityName
  company_owned: boolean
  owner?: { name: string; phone?: string }
}

export interface PriceEntry {
  unit: RentalUnit
  price: number | string
  driver_price: number | string | null
}

export interface Vehicle extends VehicleRow {
  city_id: string
  year: number | null
  driver_available: boolean
  prices: PriceEntry[]
  photo_file_id: string | null
  photo_url?: string | null
  licence_file_id: string | null
  rejection_reason?: string | null
  /** Moves on with every change; saves and decisions send back the one they were made on. */
  version?: number
}

export interface City extends CityName {
  id: string
}

export interface OwnerChoice {
  id: string
  name: string
  organization_name?: string | null
  phone: string
}

/** A number box's value: empty, or what the box holds. */
type Box = number | ''

export interface VehicleFields {
  type: VehicleType
  plate: string
  city_id: string
  year: Box
  driver_available: boolean
  /** Empty: the company owns the vehicle. */
  owner_id: string
  prices: Record<RentalUnit, Box>
  driver_prices: Record<RentalUnit, Box>
}

const emptyUnits = (): Record<RentalUnit, Box> => ({ hour: '', day: '', month: '' })

export function emptyFields(): VehicleFields {
  return {
    type: 'hilux_4x4',
    plate: '',
    city_id: '',
    year: '',
    driver_available: false,
    owner_id: '',
    prices: emptyUnits(),
    driver_prices: emptyUnits(),
  }
}

const filled = <T>(box: T | '' | null | undefined): box is T => box !== '' && box !== null && box !== undefined

/** Copies the record into the form; the owner choice stays as it is. */
export function fillFields(fields: VehicleFields, vehicle: Vehicle): void {
  fields.type = vehicle.type
  fields.plate = vehicle.plate
  fields.city_id = vehicle.city_id
  fields.year = vehicle.year ?? ''
  fields.driver_available = vehicle.driver_available
  for (const unit of rentalUnits.values) {
    const entry = vehicle.prices.find((price) => price.unit === unit)
    fields.prices[unit] = entry ? Number(entry.price) : ''
    fields.driver_prices[unit] = filled(entry?.driver_price) ? Number(entry.driver_price) : ''
  }
}

/**
 * The body of POST and PATCH `/vehicles`: prices only for the filled boxes, in
 * unit order; `owner_id` only when given (staff naming an owner of a new vehicle),
 * `version` only for a change (the version of the vehicle the form was filled from).
 */
export function vehicleBody(
  fields: VehicleFields,
  files: { photo: string | null; licence: string | null },
  ownerId = '',
  version?: number,
): Record<string, unknown> {
  const body: Record<string, unknown> = {
    type: fields.type,
    plate: fields.plate,
    city_id: fields.city_id,
    year: filled(fields.year) ? Number(fields.year) : null,
    driver_available: fields.driver_available,
    photo_file_id: files.photo,
    licence_file_id: files.licence,
    prices: rentalUnits.values
      .filter((unit) => filled(fields.prices[unit]))
      .map((unit) => ({ unit, price: Number(fields.prices[unit]) })),
  }
  if (ownerId) body.owner_id = ownerId
  if (version !== undefined) body.version = version
  return body
}

/** The units whose driver price the review card asks for: the vehicle's priced units, when it has a driver. */
export function driverPriceUnits(vehicle: Vehicle): RentalUnit[] {
  return vehicle.driver_available ? vehicle.prices.map((price) => price.unit) : []
}

/**
 * The approval body. Only the boxes the card shows count: a driver price left
 * over from an earlier answer would be refused for a vehicle without a driver.
 */
export function approvalBody(fields: VehicleFields, vehicle: Vehicle): { driver_prices: Record<string, number> } {
  const driverPrices: Record<string, number> = {}
  for (const unit of driverPriceUnits(vehicle)) {
    const box = fields.driver_prices[unit]
    if (filled(box)) driverPrices[unit] = Number(box)
  }
  return { driver_prices: driverPrices }
}

export function vehicleListAddress(page: number, search: string, approval: string): string {
  return listAddress('/vehicles', page, [
    ['q', search],
    ['approval', approval],
  ])
}

/** Every city of every state, in the order received. */
export function cityChoices(states: { cities: City[] }[]): City[] {
  return states.flatMap((state) => state.cities)
}

export function ownerLabel(owner: OwnerChoice): string {
  return `${owner.organization_name || owner.name} — ${owner.phone}`
}

export function cityName(city: CityName, language: string): string {
  return language === 'ar' ? city.name_ar : city.name_en
}

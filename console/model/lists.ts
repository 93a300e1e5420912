// The platform's fixed value lists. The order of each list is the order of
// every select and filter built from it.

export interface ValueList<V extends string = string> {
  readonly values: readonly V[]
  /** Catalogue namespace of the labels; a list without one is shown as its codes. */
  readonly namespace?: string
  /** Name after the value in the label key (`services.<slug>.name`). */
  readonly suffix?: string
}

function list<const V extends string>(values: readonly V[], namespace?: string, suffix?: string): ValueList<V> {
  return { values, namespace, suffix }
}

export const roles = list(['admin', 'employee', 'organization', 'vehicle_partner', 'driver', 'supplier'], 'roles')
export const accountStates = list(['pending', 'active', 'suspended', 'rejected'], 'status')
export const organizationTypes = list(['company', 'organization'], 'roles')
export const deliveryCategories = list(['motorbike', 'car', 'pickup', 'truck'], 'vehicles')
export const supplierCategories = list(
  [
    'food_supplies',
    'agricultural_inputs_equipment',
    'veterinary_pharmacy',
    'building_materials_equipment',
    'fishing_equipment',
    'pharmacy_medical_equipment',
    'therapeutic_services',
    'it_services',
  ],
  'categories',
)
export const serviceSlugs = list(
  ['cargo-delivery', 'vehicle-rental', 'vehicle-partner', 'corporate-fleet', 'procurement-hub', 'end-to-end'],
  'services',
  'name',
)
export const contentKinds = list(['container', 'package', 'carton'], 'orders.contents')
export const orderStatuses = list(
  ['pending_payment', 'available', 'taken', 'processing', 'shipped', 'delivered', 'cancelled'],
  'orders.status',
)
export const listingVehicleTypes = list(['salon', 'truck', 'medium_truck', 'mini_bus', 'hilux_4x4'], 'rental.types')
export const rentalUnits = list(['hour', 'day', 'month'], 'rental.units')
export const rentalStatuses = list(['requested', 'confirmed', 'active', 'completed', 'cancelled'], 'rental.status')
export const vehicleApprovalStates = list(['under_review', 'approved', 'rejected'], 'rental.approval')
export const fleetVehicleTypes = list(['suv_4x4', 'pickup', 'minibus', 'light_truck', 'other'], 'fleet.types')
export const fleetStatuses = list(['pending', 'processing', 'found', 'not_found', 'approved', 'rejected'], 'fleet.status')
export const currencies = list(['SDG', 'USD'])
export const procurementUnits = list(['package', 'kg', 'unit', 'bundle', 'carton'], 'quotes.units')
export const quoteStatuses = list(['submitted', 'open', 'awarded', 'closed'], 'quotes.status')
export const solutionStatuses = list(
  ['submitted', 'pricing', 'offered', 'accepted', 'declined', 'payment_confirmed', 'in_progress', 'completed'],
  'solutions.status',
)
export const reportNames = list(['requests', 'revenue', 'commission', 'owed'], 'reports.names')
export const interfaceLanguages = list(['ar', 'en'])

export type ValueOf<L> = L extends ValueList<infer V> ? V : never
export type Role = ValueOf<typeof roles>
export type AccountState = ValueOf<typeof accountStates>
export type OrganizationType = ValueOf<typeof organizationTypes>
export type OrderStatus = ValueOf<typeof orderStatuses>
export type RentalUnit = ValueOf<typeof rentalUnits>
export type Currency = ValueOf<typeof currencies>
export type Language = ValueOf<typeof interfaceLanguages>

/**
 * Catalogue key of a value's label, e.g. `orders.status.taken`; a list without
 * a namespace (currencies) is labelled by the value itself.
 */
export function labelKey<V extends string>(list: ValueList<V>, value: V): string {
  if (!list.namespace) return value
  return list.suffix ? `${list.namespace}.${value}.${list.suffix}` : `${list.namespace}.${value}`
}

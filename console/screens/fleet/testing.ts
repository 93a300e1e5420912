// Shared set-up of the fleet screens' tests: the screens on their routes, the
// routes they link to, and sample records.
import { Blank, type Handler, mountRoutes } from '@/core/testing'
import FleetDetail from './FleetDetail.vue'
import FleetForm from './FleetForm.vue'
import FleetList from './FleetList.vue'

const routes = [
  { path: '/:lang/admin/fleet', name: 'admin-fleet', component: FleetList },
  { path: '/:lang/admin/fleet/new', name: 'admin-fleet-new', component: FleetForm },
  { path: '/:lang/admin/fleet/:id', name: 'admin-fleet-request', component: FleetDetail },
  { path: '/:lang/admin/rentals/:id', name: 'admin-rental', component: Blank },
  { path: '/:lang/fleet', name: 'fleet', component: FleetList },
  { path: '/:lang/fleet/new', name: 'fleet-new', component: FleetForm },
  { path: '/:lang/fleet/:id', name: 'fleet-request', component: FleetDetail },
  { path: '/:lang/bookings/:id', name: 'booking', component: Blank },
]

/** The fleet screens at the address, for a user of the role. */
export function mountFleet(address: string, handler: Handler, role = 'admin') {
  return mountRoutes(routes, address, handler, role)
}

export function fleetRow(extra: object = {}) {
  return {
    id: 'F1',
    number: 2001,
    status: 'pending',
    overdue_periods: 0,
    vehicle_count: 4,
    vehicle_type: 'pickup',
    location: 'Port Sudan',
    organization: { name: 'Nile Traders' },
    start_date: '2027-01-31',
    end_date: '2027-04-30',
    ...extra,
  }
}

export function fleetRequest(extra: object = {}) {
  return {
    ...fleetRow(),
    actions: ['take'],
    with_driver: true,
    organization: { name: 'Nile Traders', contact_person: 'Amna', phone: '+249911111111' },
    requirements: '',
    matches: [],
    rentals: [],
    charges: [],
    history: [{ at: '2026-12-14T10:00:00Z', status: 'pending' }],
    ...extra,
  }
}

/** A free vehicle of a listing type, priced by the day (and the month when given). */
export function freeVehicle(id: string, extra: object = {}) {
  return {
    id,
    type: 'hilux_4x4',
    year: 2021,
    city_ar: 'الخرطوم',
    city_en: 'Khartoum',
    plate: `KRT ${id}`,
    owner: 'Omar Partner',
    prices: [{ unit: 'day', price: 40000, driver_price: 10000 }],
    ...extra,
  }
}

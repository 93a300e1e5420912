// Shared set-up of the booking screens' tests: the screens on their routes,
// the routes they link to, and sample records.
import { Blank, type Handler, mountRoutes } from '@/core/testing'
import Detail from './Detail.vue'
import RentalDetail from './RentalDetail.vue'
import RentalList from './RentalList.vue'

const routes = [
  { path: '/:lang/admin/rentals', name: 'admin-rentals', component: RentalList },
  { path: '/:lang/admin/rentals/:id', name: 'admin-rental', component: RentalDetail },
  { path: '/:lang/admin/fleet/:id', name: 'admin-fleet-request', component: Blank },
  { path: '/:lang/bookings', name: 'bookings', component: RentalList },
  { path: '/:lang/bookings/:id', name: 'booking', component: RentalDetail },
  { path: '/:lang/fleet/:id', name: 'fleet-request', component: Blank },
  { path: '/:lang/vehicles/:id', name: 'vehicle', component: Detail },
  { path: '/:lang/login', name: 'login', component: Blank },
]

/** The booking screens at the address; `role` null: nobody signed in. */
export function mountRentals(address: string, handler: Handler, role: string | null = 'admin', account: object = {}) {
  return mountRoutes(routes, address, handler, role, account)
}

export function rentalRow(extra: object = {}) {
  return {
    id: 'R1',
    number: 3001,
    status: 'requested',
    mine: null,
    total: '3600',
    net: '3240',
    currency: 'SDG',
    vehicle: { type: 'salon', city_ar: 'الخرطوم', city_en: 'Khartoum' },
    organization: { name: 'Nile Traders' },
    // Midnights in Khartoum: 22:00 UTC the evening before.
    start_at: '2026-12-19T22:00:00Z',
    end_at: '2026-12-22T22:00:00Z',
    ...extra,
  }
}

export function rental(extra: object = {}) {
  return {
    ...rentalRow(),
    actions: ['cancel'],
    vehicle: { type: 'salon', city_ar: 'الخرطوم', city_en: 'Khartoum', year: 2019, plate: 'KH 1234', photo_url: null },
    duration: 3,
    unit: 'day',
    with_driver: true,
    organization: { name: 'Nile Traders', phone: '+249911111111' },
    owner: { name: 'Omar Partner', phone: '+249922222222' },
    notes: '',
    commission: '360',
    history: [{ at: '2026-12-14T10:00:00Z', status: 'requested' }],
    ...extra,
  }
}

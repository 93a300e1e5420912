// Shared set-up of the vehicle screens' tests: the staff and owner routes of
// both screens, records as the platform sends them, and file picking.
import type { DOMWrapper } from '@vue/test-utils'
import type { Component } from 'vue'
import { Blank, type Handler, mountRoutes } from '@/core/testing'
import type { Vehicle, VehicleRow } from './vehicle'
import { pickFile } from '@/screens/payments/testing'

export function mountVehicles(screen: Component, address: string, handler: Handler, role = 'admin') {
  const routes = [
    ['admin-vehicles', 'admin/vehicles'],
    ['admin-vehicle-new', 'admin/vehicles/new'],
    ['admin-vehicle', 'admin/vehicles/:id'],
    ['my-vehicles', 'my-vehicles'],
    ['my-vehicle-new', 'my-vehicles/new'],
    ['my-vehicle', 'my-vehicles/:id'],
  ].map(([name, path]) => ({ name, path: `/:lang/${path}`, component: screen }))
  const home = { name: 'admin', path: '/:lang/admin', component: Blank }
  return mountRoutes([home, ...routes], address, handler, role)
}

export function row(id: string, extra: Partial<VehicleRow> = {}): VehicleRow {
  return {
    id,
    type: 'salon',
    plate: `KRT ${id}`,
    approval: 'under_review',
    service_status: 'listed',
    city: { name_ar: 'الخرطوم', name_en: 'Khartoum' },
    company_owned: false,
    owner: { name: 'Nile Traders' },
    ...extra,
  }
}

export function record(extra: Partial<Vehicle> = {}): Vehicle {
  return {
    ...row('V1'),
    city_id: 'C2',
    year: 2019,
    driver_available: true,
    prices: [
      { unit: 'day', price: '25000', driver_price: null },
      { unit: 'month', price: 600000.5, driver_price: '90000' },
    ],
    photo_file_id: 'PHOTO1',
    photo_url: '/api/v1/files/PHOTO1/content?expires=1&sig=x',
    licence_file_id: 'LIC1',
    rejection_reason: null,
    owner: { name: 'Nile Traders', phone: '0912345678' },
    ...extra,
  }
}

/** Chooses a file in a file box, as the system's file dialog would. */
export async function choose(input: DOMWrapper<Element>, name: string, type: string) {
  await pickFile(input, new File(['x'], name, { type }))
}

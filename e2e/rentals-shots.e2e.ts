// The booking list, detail and the vehicle page's booking form in both
// languages and both themes: screenshots written to e2e/.out/rentals/ for
// people to look at, and an accessibility scan of each with no serious or
// critical finding.
import { describe, expect, it } from 'vitest'
import { demo } from './harness'
import { open, useAdminPage } from './frame-helpers'
import { api } from './orders-helpers'
import { bookableVehicle, freeStart, organizationId } from './rentals-helpers'
import { shootScreens, shotsDir } from './shots'

const outDir = shotsDir('rentals')
let vehicleId: string
let bookingId: string

const bench = useAdminPage({
  beforeSignIn: async ({ page, token }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
    const vehicle = await bookableVehicle(token)
    vehicleId = vehicle.id
    // A booking with a driver, a charge waiting, a history and a note shows the most; it
    // also puts a busy period on the vehicle page.
    ;({ id: bookingId } = await api<{ id: string }>(token, 'POST', '/rentals', {
      vehicle_id: vehicleId,
      unit: 'day',
      start_at: await freeStart(token, vehicleId),
      duration: 3,
      with_driver: true,
      notes: 'Pick up at the airport, terminal 2.',
      organization_id: await organizationId(token, demo.organization),
    }))
    await api(token, 'POST', `/rentals/${bookingId}/notes`, { body: 'Client asked for a white car if possible.' })
  },
})

shootScreens('rentals', bench, [
  { name: 'list', path: () => '/admin/rentals', ready: '.rental-row' },
  { name: 'detail', path: () => `/admin/rentals/${bookingId}`, ready: '.rental .payment-box' },
  {
    name: 'vehicle',
    path: () => `/vehicles/${vehicleId}`,
    ready: 'form.booking-form',
    show: (page) => page.locator('input[name=with_driver]').check(),
  },
])

describe('printout', () => {
  it('of the detail leaves out the frame and the controls', async () => {
    const { page } = bench
    await page.emulateMedia({ colorScheme: 'dark', media: 'print' })
    await open(page, `/en/admin/rentals/${bookingId}`)
    await page.locator('.rental .booking').waitFor()
    await page.screenshot({ path: `${outDir}/print-en.png`, fullPage: true })
    for (const hidden of ['.admin__side', '.rental__print', '.rental__actions', '.notes', '.rental__payment form']) {
      expect(await page.locator(hidden).first().isVisible(), hidden).toBe(false)
    }
    await page.emulateMedia({ media: 'screen' })
  })
})

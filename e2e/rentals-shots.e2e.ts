// The booking list, detail and the vehicle page's booking form in both
// languages and both themes: screenshots written to e2e/.out/rentals/ for
// people to look at, and an accessibility scan of each with no serious or
// critical finding.
import { mkdirSync } from 'node:fs'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { DemoServer, apiSignIn, demo, freshPage, launchBrowser } from './harness'
import { repoRoot } from './harness/paths'
import { open, seriousFindings, signInAs } from './frame-helpers'
import { api } from './orders-helpers'
import { bookableVehicle, freeStart, organizationId } from './rentals-helpers'

const outDir = `${repoRoot}e2e/.out/rentals`
let server: DemoServer
let browser: Browser
let page: Page
let vehicleId: string
let bookingId: string

beforeAll(async () => {
  mkdirSync(outDir, { recursive: true })
  server = await DemoServer.start()
  browser = await launchBrowser()
  ;({ page } = await freshPage(browser))
  await page.setViewportSize({ width: 1280, height: 800 })
  const { access_token: token } = await apiSignIn(demo.admin)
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
  await signInAs(page, demo.admin, 'en')
  await page.waitForURL(/#\/en\/admin$/)
})

afterAll(async () => {
  await browser?.close()
  await server?.dispose()
})

const screens = [
  ['list', () => '/admin/rentals', '.rental-row'],
  ['detail', () => `/admin/rentals/${bookingId}`, '.rental .payment-box'],
  ['vehicle', () => `/vehicles/${vehicleId}`, 'form.booking-form'],
] as const
const cases = (['ar', 'en'] as const).flatMap((lang) => (['light', 'dark'] as const).map((theme) => [lang, theme] as const))

describe.each(cases)('bookings in %s, %s', (lang, theme) => {
  it.each(screens)('%s: screenshot and accessibility', async (name, path, ready) => {
    await page.emulateMedia({ colorScheme: theme, media: 'screen' })
    await open(page, `/${lang}${path()}`)
    await page.locator(ready).first().waitFor()
    if (name === 'vehicle') await page.locator('input[name=with_driver]').check()
    await page.waitForTimeout(200)
    await page.screenshot({ path: `${outDir}/${name}-${lang}-${theme}.png`, fullPage: true })
    expect(await seriousFindings(page)).toEqual([])
  })
})

describe('printout', () => {
  it('of the detail leaves out the frame and the controls', async () => {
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

// Forms refused by the console's own check and by the server, in both
// languages and both themes: screenshots written to e2e/.out/input-refusals/ for people
// to look at, and an accessibility scan of each with no serious or critical finding.
import type { Page } from 'playwright-core'
import { useAdminPage } from './frame-helpers'
import { api } from './orders-helpers'
import { shootScreens } from './shots'

let vehicleId: string
let orderId: string

const bench = useAdminPage({
  beforeSignIn: async ({ page, token }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
    vehicleId = (await api<{ data: { id: string }[] }>(token, 'GET', '/vehicles?page=1&q=PRT%204002')).data[0]!.id
    orderId = (await api<{ data: { id: string }[] }>(token, 'GET', '/delivery-orders?page=1')).data[0]!.id
  },
})

async function refusedPrice(page: Page) {
  const form = page.locator('.vehicle__form')
  await form.locator('input[name="prices.day"]').fill('99999999999999')
  await form.locator('button[type=submit]').click()
  await form.locator('.price-rows .field-error').waitFor()
}

async function emptyQuote(page: Page) {
  await page.locator('.quote-form button[type=submit]').click()
  await page.locator('.quote-form .field-error').first().waitFor()
}

async function blankNote(page: Page) {
  await page.locator('.notes__form textarea').fill('   ')
  await page.locator('.notes__form button[type=submit]').click()
  await page.locator('.notes__form .field-error').waitFor()
}

shootScreens(
  'input-refusals',
  bench,
  [
    { name: 'vehicle-price', path: () => `/admin/vehicles/${vehicleId}`, ready: 'img.vehicle__photo', show: refusedPrice },
    { name: 'quote-empty', path: () => '/admin/quotes/new', ready: '.quote-form select[name=delivery_city_id] option:nth-child(2)', show: emptyQuote },
    { name: 'order-note', path: () => `/admin/orders/${orderId}`, ready: '.notes__form', show: blankNote },
  ],
  'attached',
)

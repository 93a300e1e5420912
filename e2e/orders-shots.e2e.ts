// The order list, detail and form with its map in both languages and both
// themes: screenshots written to e2e/.out/orders/ for people to look at, and an
// accessibility scan of each with no serious or critical finding.
import { describe, expect, it } from 'vitest'
import { open, useAdminPage } from './frame-helpers'
import { api, offlineMap } from './orders-helpers'
import { langs, shootScreens, shotsDir } from './shots'

const outDir = shotsDir('orders')
let escaped: string[]
let detailId: string

const bench = useAdminPage({
  beforeSignIn: async ({ page, token }) => {
    escaped = await offlineMap(page.context())
    await page.setViewportSize({ width: 1280, height: 800 })
    // An order on its way with a driver's report, a charge, a history and a note shows the most.
    const rows = await api<{ data: { id: string }[] }>(token, 'GET', '/delivery-orders?page=1&reports=1')
    detailId = rows.data[0]!.id
    await api(token, 'POST', `/delivery-orders/${detailId}/notes`, { body: 'Called the recipient: the gate closes at 5 pm.' })
  },
})

shootScreens('orders', bench, [
  { name: 'list', path: () => '/admin/orders', ready: '.order-row' },
  { name: 'detail', path: () => `/admin/orders/${detailId}`, ready: '.order .summary' },
  {
    name: 'form',
    path: () => '/admin/orders/new',
    ready: '.picker__map .leaflet-tile-loaded',
    show: async (page) => {
      // Both points on the map, so that markers and their labels are seen.
      const box = (await page.locator('.picker__map').boundingBox())!
      await page.mouse.click(box.x + box.width * 0.3, box.y + box.height * 0.45)
      await page.mouse.click(box.x + box.width * 0.7, box.y + box.height * 0.6)
      await page.locator('.picker__map .leaflet-interactive').nth(1).waitFor()
      await page.locator('input[name=weight_kg]').fill('12')
      await page.locator('.order-form > div > button[type=button]').click()
      await page.locator('.order-form__estimate').waitFor()
    },
  },
])

describe('printout', () => {
  it('of the detail leaves out the frame and the controls', async () => {
    const { page } = bench
    await page.emulateMedia({ colorScheme: 'dark', media: 'print' })
    for (const lang of langs) {
      await open(page, `/${lang}/admin/orders/${detailId}`)
      await page.locator('.order .summary').waitFor()
      await page.screenshot({ path: `${outDir}/print-${lang}.png`, fullPage: true })
      for (const hidden of ['.admin__side', '.order__print', '.summary__map', '.actions', '.notes']) {
        expect(await page.locator(hidden).first().isVisible(), hidden).toBe(false)
      }
    }
    await page.emulateMedia({ media: 'screen' })
    expect(escaped).toEqual([])
  })
})

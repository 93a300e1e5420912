// The order list, detail and form with its map in both languages and both
// themes: screenshots written to e2e/.out/orders/ for people to look at, and an
// accessibility scan of each with no serious or critical finding.
import { mkdirSync } from 'node:fs'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { DemoServer, apiSignIn, demo, freshPage, launchBrowser } from './harness'
import { repoRoot } from './harness/paths'
import { open, seriousFindings, signInAs } from './frame-helpers'
import { api, offlineMap } from './orders-helpers'

const outDir = `${repoRoot}e2e/.out/orders`
let server: DemoServer
let browser: Browser
let page: Page
let escaped: string[]
let detailId: string

beforeAll(async () => {
  mkdirSync(outDir, { recursive: true })
  server = await DemoServer.start()
  browser = await launchBrowser()
  ;({ page } = await freshPage(browser))
  escaped = await offlineMap(page.context())
  await page.setViewportSize({ width: 1280, height: 800 })
  const { access_token } = await apiSignIn(demo.admin)
  // An order on its way with a driver's report, a charge, a history and a note shows the most.
  const rows = await api<{ data: { id: string }[] }>(access_token, 'GET', '/delivery-orders?page=1&reports=1')
  detailId = rows.data[0]!.id
  await api(access_token, 'POST', `/delivery-orders/${detailId}/notes`, { body: 'Called the recipient: the gate closes at 5 pm.' })
  await signInAs(page, demo.admin, 'en')
  await page.waitForURL(/#\/en\/admin$/)
})

afterAll(async () => {
  await browser?.close()
  await server?.dispose()
})

const screens = [
  ['list', '/admin/orders', '.order-row'],
  ['detail', '', '.order .summary'],
  ['form', '/admin/orders/new', '.picker__map .leaflet-tile-loaded'],
] as const
const cases = (['ar', 'en'] as const).flatMap((lang) => (['light', 'dark'] as const).map((theme) => [lang, theme] as const))

describe.each(cases)('orders in %s, %s', (lang, theme) => {
  it.each(screens)('%s: screenshot and accessibility', async (name, path, ready) => {
    await page.emulateMedia({ colorScheme: theme, media: 'screen' })
    await open(page, `/${lang}${path || `/admin/orders/${detailId}`}`)
    await page.locator(ready).first().waitFor()
    if (name === 'form') {
      // Both points on the map, so that markers and their labels are seen.
      const box = (await page.locator('.picker__map').boundingBox())!
      await page.mouse.click(box.x + box.width * 0.3, box.y + box.height * 0.45)
      await page.mouse.click(box.x + box.width * 0.7, box.y + box.height * 0.6)
      await page.locator('.picker__map .leaflet-interactive').nth(1).waitFor()
      await page.locator('input[name=weight_kg]').fill('12')
      await page.locator('.order-form > div > button[type=button]').click()
      await page.locator('.order-form__estimate').waitFor()
    }
    await page.waitForTimeout(200)
    await page.screenshot({ path: `${outDir}/${name}-${lang}-${theme}.png`, fullPage: true })
    expect(await seriousFindings(page)).toEqual([])
  })
})

describe('printout', () => {
  it('of the detail leaves out the frame and the controls', async () => {
    await page.emulateMedia({ colorScheme: 'dark', media: 'print' })
    for (const lang of ['ar', 'en'] as const) {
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

// The quote list, form and detail with its comparison, the supplier directory
// and a catalogue in both languages and both themes: screenshots written to
// e2e/.out/procurement/ for people to look at, and an accessibility scan of
// each with no serious or critical finding.
import { mkdirSync } from 'node:fs'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { DemoServer, apiSignIn, demo, freshPage, launchBrowser } from './harness'
import { repoRoot } from './harness/paths'
import { open, seriousFindings, signInAs } from './frame-helpers'
import { api } from './orders-helpers'

const outDir = `${repoRoot}e2e/.out/procurement`
let server: DemoServer
let browser: Browser
let page: Page
let detailId: string
let catalogId: string

beforeAll(async () => {
  mkdirSync(outDir, { recursive: true })
  server = await DemoServer.start()
  browser = await launchBrowser()
  ;({ page } = await freshPage(browser))
  await page.setViewportSize({ width: 1280, height: 800 })
  const { access_token } = await apiSignIn(demo.admin)
  // The open request with the most answered quotes shows the comparison best.
  const open = await api<{ data: { id: string; quoted: number }[] }>(access_token, 'GET', '/quote-requests?page=1&status=open')
  detailId = [...open.data].sort((a, b) => b.quoted - a.quoted)[0]!.id
  const catalogs = await api<{ data: { id: string }[] }>(access_token, 'GET', '/catalogs?per_page=100')
  catalogId = catalogs.data[0]!.id
  await signInAs(page, demo.admin, 'en')
  await page.waitForURL(/#\/en\/admin$/)
})

afterAll(async () => {
  await browser?.close()
  await server?.dispose()
})

const screens = [
  ['list', () => '/admin/quotes', '.quote-row'],
  ['form', () => '/admin/quotes/new', '.quote-form select[name=delivery_city_id] option:nth-child(2)'],
  ['detail', () => `/admin/quotes/${detailId}`, '.compare-quote'],
  ['directory', () => '/admin/catalogs', '.supplier-card'],
  ['catalog', () => `/admin/catalogs/${catalogId}`, '.catalog'],
] as const
const cases = (['ar', 'en'] as const).flatMap((lang) => (['light', 'dark'] as const).map((theme) => [lang, theme] as const))

describe.each(cases)('procurement in %s, %s', (lang, theme) => {
  it.each(screens)('%s: screenshot and accessibility', async (name, path, ready) => {
    await page.emulateMedia({ colorScheme: theme, media: 'screen' })
    await open(page, `/${lang}${path()}`)
    await page.locator(ready).first().waitFor({ state: 'attached' })
    if (name === 'form') {
      // A second item, so that the rows and their Remove buttons are seen.
      await page.locator('.quote-form__add').click()
    }
    if (name === 'catalog') await page.locator('.product-card, .catalog__none').first().waitFor()
    await page.waitForTimeout(200)
    await page.screenshot({ path: `${outDir}/${name}-${lang}-${theme}.png`, fullPage: true })
    expect(await seriousFindings(page)).toEqual([])
  })
})

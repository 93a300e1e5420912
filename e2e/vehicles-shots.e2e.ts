// The vehicle list and the form with its review card in both languages and
// both themes: screenshots written to e2e/.out/vehicles/ for people to look
// at, and an accessibility scan of each with no serious or critical finding.
import { mkdirSync } from 'node:fs'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { DemoServer, apiSignIn, demo, freshPage, launchBrowser } from './harness'
import { repoRoot } from './harness/paths'
import { open, seriousFindings, signInAs } from './frame-helpers'
import { api } from './orders-helpers'

const outDir = `${repoRoot}e2e/.out/vehicles`
let server: DemoServer
let browser: Browser
let page: Page
let reviewId: string
let rejectedId: string

beforeAll(async () => {
  mkdirSync(outDir, { recursive: true })
  server = await DemoServer.start()
  browser = await launchBrowser()
  ;({ page } = await freshPage(browser))
  await page.setViewportSize({ width: 1280, height: 800 })
  const { access_token } = await apiSignIn(demo.admin)
  const first = async (plate: string) =>
    (await api<{ data: { id: string }[] }>(access_token, 'GET', `/vehicles?page=1&q=${encodeURIComponent(plate)}`)).data[0]!.id
  // A partner's vehicle under review with a driver shows the whole review card; a rejected one its reason.
  reviewId = await first('PRT 4002')
  rejectedId = await first('PRT 4003')
  await signInAs(page, demo.admin, 'en')
  await page.waitForURL(/#\/en\/admin$/)
})

afterAll(async () => {
  await browser?.close()
  await server?.dispose()
})

const screens = [
  ['list', () => '/admin/vehicles', '.vehicle-row'],
  ['review', () => `/admin/vehicles/${reviewId}`, 'img.vehicle__photo'],
  ['rejected', () => `/admin/vehicles/${rejectedId}`, 'img.vehicle__photo'],
  ['new', () => '/admin/vehicles/new', '.vehicle__form select[name=owner_id] option:nth-child(2)'],
] as const
const cases = (['ar', 'en'] as const).flatMap((lang) => (['light', 'dark'] as const).map((theme) => [lang, theme] as const))

describe.each(cases)('vehicles in %s, %s', (lang, theme) => {
  it.each(screens)('%s: screenshot and accessibility', async (name, path, ready) => {
    await page.emulateMedia({ colorScheme: theme, media: 'screen' })
    await open(page, `/${lang}${path()}`)
    await page.locator(ready).first().waitFor({ state: 'attached' })
    if (name === 'review' || name === 'rejected') {
      await expect.poll(() => page.locator('img.vehicle__photo').evaluate((image: HTMLImageElement) => image.complete)).toBe(true)
    }
    await page.waitForTimeout(200)
    await page.screenshot({ path: `${outDir}/${name}-${lang}-${theme}.png`, fullPage: true })
    expect(await seriousFindings(page)).toEqual([])
  })
})

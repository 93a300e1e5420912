// Signing in from a protected address, the language in the address, and the
// cached answers shown while the server cannot be reached.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { DemoServer, consoleUrl, demo, DEMO_PASSWORD, freshPage, launchBrowser, screenOf } from './harness'
import { open } from './frame-helpers'

let server: DemoServer
let browser: Browser
let page: Page
let pageErrors: string[]

beforeAll(async () => {
  server = await DemoServer.start()
  browser = await launchBrowser()
  ;({ page, errors: pageErrors } = await freshPage(browser))
})

afterAll(async () => {
  await browser?.close()
  await server?.dispose()
})

const html = () => page.locator('html')
/** The status banner's stale-data line, when it shows one. */
const staleLine = () => page.getByRole('status').getByText(/^No connection\. Showing data from /)

describe('session and addresses', () => {
  it('sends a signed-out visitor of / to sign-in with the address asked for', async () => {
    await page.goto(consoleUrl())
    await page.waitForURL(/#\/ar\/login/)
    expect(screenOf(page)).toBe('/ar/login?next=/ar/admin')
    await expect.poll(() => html().getAttribute('dir')).toBe('rtl')
  })

  it('signs in and lands on the screen asked for, query included', async () => {
    await open(page, '/en/admin/orders?status=taken&page=2')
    await page.waitForURL(/#\/en\/login/)
    expect(screenOf(page)).toBe('/en/login?next=/en/admin/orders?status=taken&page=2')

    await page.getByLabel('Email').fill(demo.admin)
    await page.getByLabel('Password').fill(DEMO_PASSWORD)
    await page.getByRole('button', { name: 'Sign in' }).click()

    await page.waitForURL(/#\/en\/admin\/orders/)
    expect(screenOf(page)).toBe('/en/admin/orders?status=taken&page=2')
    await expect.poll(() => page.getByRole('heading', { level: 1 }).textContent()).toBe('Shipments')
  })

  it('switches the language of the current screen: direction flips, query stays', async () => {
    await open(page, screenOf(page).replace(/^\/en\//, '/ar/'))
    await page.waitForURL(/#\/ar\/admin\/orders/)
    expect(screenOf(page)).toBe('/ar/admin/orders?status=taken&page=2')
    await expect.poll(() => html().getAttribute('dir')).toBe('rtl')
    expect(await html().getAttribute('lang')).toBe('ar')
    expect(await page.getByRole('heading', { level: 1 }).textContent()).not.toBe('Shipments')

    await open(page, '/en/admin/orders?status=taken&page=2')
    await expect.poll(() => html().getAttribute('dir')).toBe('ltr')
    expect(await page.evaluate(() => localStorage.getItem('dv_lang'))).toBe('en')
  })

  it('keeps the session across a reload through the refresh cookie', async () => {
    await page.reload()
    await page.waitForURL(/#\/en\/admin\/orders/)
    await expect.poll(() => page.getByRole('heading', { level: 1 }).textContent()).toBe('Shipments')
  })
})

describe('without the server', () => {
  const aboutBody = () => page.locator('.site-page__body')

  it('shows a screen seen before from the cache, with the time it was fetched', async () => {
    // The console's files come from the same server here: load the legal screen while it runs.
    await open(page, '/en/privacy')
    await expect.poll(() => page.getByRole('heading', { level: 1 }).textContent()).toBe('Privacy policy')
    await open(page, '/en/about')
    await expect.poll(() => aboutBody().innerText()).toMatch(/^Dunvelo is a Sudanese logistics platform/)
    const fresh = await aboutBody().innerText()
    expect(fresh).toContain('\n') // paragraphs keep their line breaks
    const fetchedAt = await page.evaluate(
      () => (JSON.parse(localStorage.getItem('dv_cache:en/public/content/about') ?? '{}') as { at?: number }).at,
    )
    expect(fetchedAt).toBeTypeOf('number')
    await expect(staleLine().count()).resolves.toBe(0)

    await server.stop()
    // A page never fetched has nothing to stand in for it.
    await open(page, '/en/terms')
    await expect.poll(() => page.getByText('This page is being prepared.').count()).toBe(1)
    await expect(staleLine().count()).resolves.toBe(0)
    await page.waitForTimeout(1_100) // so the time shown differs from the time of showing

    await open(page, '/en/about')

    await expect.poll(() => staleLine().count()).toBe(1)
    expect(await aboutBody().innerText()).toBe(fresh)
    const at = new Date(fetchedAt!)
    const minutesAndSeconds = [at.getUTCMinutes(), at.getUTCSeconds()].map((n) => String(n).padStart(2, '0')).join(':')
    const text = await staleLine().innerText()
    expect(text).toMatch(/^No connection\. Showing data from .*\d:\d\d:\d\d/)
    expect(text).toContain(minutesAndSeconds)
  })

  it('drops the stale line on the next address and once the server answers again', async () => {
    await open(page, '/en/terms')
    await expect.poll(() => staleLine().count()).toBe(0)

    await server.resume()
    await open(page, '/en/about')
    await expect.poll(() => aboutBody().count()).toBe(1)
    await expect.poll(() => staleLine().count()).toBe(0)
  })

  it('shows the offline notice for a screen whose code cannot load, and the screen once the server is back', async () => {
    await open(page, '/en/about')
    await expect.poll(() => aboutBody().count()).toBe(1)
    await server.stop()
    // The help screen was never opened: its code is still on the server.
    await open(page, '/en/help')
    await page.getByRole('status').getByText('No connection. Saving is paused until the internet returns.').waitFor()
    expect(await aboutBody().count()).toBe(0)
    expect(page.url()).toMatch(/#\/en\/help$/)

    await server.resume()
    // The offline probe asks every 10 seconds.
    await page.getByRole('heading', { name: 'Common questions' }).waitFor({ timeout: 15_000 })
    expect(page.url()).toMatch(/#\/en\/help$/)
  })

  it('raised no script error or policy violation', () => {
    expect(pageErrors).toEqual([])
  })
})

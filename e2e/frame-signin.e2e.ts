// Signing in (with and without the second step), where sign-in leads, the
// staff-only screen and the outdated screen, against the real server.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { DemoServer, consoleUrl, demo, freshPage, launchBrowser, screenOf, totp } from './harness'
import { forget, open, signInAs } from './frame-helpers'

let server: DemoServer
let browser: Browser
let page: Page
let pageErrors: string[]

beforeAll(async () => {
  // Our build is 1.0.0: a minimum above it refuses any request that names its version.
  server = await DemoServer.start({ settings: { min_windows: '99.0.0' } })
  browser = await launchBrowser()
})

beforeEach(async () => {
  await page?.context().close()
  ;({ page, errors: pageErrors } = await freshPage(browser))
})

afterAll(async () => {
  await browser?.close()
  await server?.dispose()
})

const heading = () => page.getByRole('heading', { level: 1 })

describe('sign-in', () => {
  it('without the second step: straight to the dashboard inside the console frame', async () => {
    await signInAs(page, demo.admin)
    await page.waitForURL(/#\/en\/admin$/)
    await page.getByRole('navigation', { name: 'Menu' }).waitFor()
    expect(await page.locator('input[autocomplete=one-time-code]').count()).toBe(0)
    expect(pageErrors).toEqual([])
  })

  it('with the second step: the code field appears, focused, and the right code signs in', async () => {
    await signInAs(page, demo.admin2fa)
    const code = page.getByLabel('6-digit code')
    await code.waitFor()
    expect(await page.getByRole('alert').first().innerText()).not.toBe('')
    expect(await code.evaluate((input) => input === document.activeElement)).toBe(true)

    await code.fill('000000')
    await page.getByRole('button', { name: 'Sign in' }).click()
    await expect.poll(() => page.getByText('Not correct', { exact: true }).count()).toBe(1)

    await code.fill(totp(server.twoStepKey))
    await page.getByRole('button', { name: 'Sign in' }).click()
    await page.waitForURL(/#\/en\/admin$/)
  })

  it('follows `next` exactly, in its own language and with its query, from the Arabic form', async () => {
    await signInAs(page, demo.employee, 'ar', '/en/admin/orders?status=taken&page=2')
    await page.waitForURL(/#\/en\/admin\/orders/)
    expect(screenOf(page)).toBe('/en/admin/orders?status=taken&page=2')
    await expect.poll(() => page.locator('html').getAttribute('dir')).toBe('ltr')
  })

  it('ignores a `next` that is not a screen of this console', async () => {
    await signInAs(page, demo.employee, 'en', 'https://example.com/en/admin')
    await page.waitForURL(/#\/en\/admin$/)
  })

  it('sends a pending employee to the account page, which says the account is under review', async () => {
    await signInAs(page, demo.pending)
    await page.waitForURL(/#\/en\/account$/)
    await page.getByText('Your account is under review. We will contact you after checking it.').waitFor()
  })
})

describe('staff only', () => {
  it('shows a driver only the staff-only screen, on every address, and signs out from it', async () => {
    await signInAs(page, demo.driver)
    await page.getByText('This app is for Dunvelo staff. Use the website or the phone app.').waitFor()
    expect(await heading().innerText()).toBe('عبد الله آدم حسن')
    for (const screen of ['/en/help', '/en/admin/orders', '/en/account']) {
      await open(page, screen)
      await page.waitForTimeout(200)
      expect(await page.getByRole('navigation').count()).toBe(0)
      expect(await heading().innerText()).toBe('عبد الله آدم حسن')
    }
    await page.getByRole('button', { name: 'Sign out' }).click()
    await page.waitForURL(/#\/en\/login$/)
    await page.getByLabel('Email').waitFor()
    expect(await heading().innerText()).toBe('Sign in')
  })
})

describe('outdated version', () => {
  it('in the browser build no request names a version, so the server\'s minimum does not apply', async () => {
    await signInAs(page, demo.admin)
    await page.waitForURL(/#\/en\/admin$/)
    expect(await page.getByText('Update the app').count()).toBe(0)
  })

  it('a 426 answer, as the host\'s version header draws, replaces the console by the outdated screen', async () => {
    // Stand in for the host's client headers: every API request names version 1.0.0.
    await page.route('**/api/v1/**', (route) =>
      route.continue({ headers: { ...route.request().headers(), 'x-client': 'windows', 'x-app-version': '1.0.0' } }),
    )
    await page.goto(consoleUrl('/en/login'))
    await heading().waitFor()
    await page.getByLabel('Email').fill(demo.admin)
    await page.getByLabel('Password').fill('whatever-it-is')
    await page.getByRole('button', { name: 'Sign in' }).click()
    await expect.poll(() => heading().innerText()).toBe('Update the app')
    await page.getByText('This version is too old. Install the new version to continue.').waitFor()
    expect(await page.getByLabel('Email').count()).toBe(0)
    // It stays for the run, whatever the address.
    await open(page, '/en/help')
    await page.waitForTimeout(200)
    expect(await heading().innerText()).toBe('Update the app')
    await forget(page)
  })
})

// Shared steps of the end-to-end tests: the server and browser of a test file,
// signing in through the form, opening screens inside the running console, and
// the accessibility scan.
import { AxeBuilder } from '@axe-core/playwright'
import type { Browser, Page } from 'playwright-core'
import { afterAll, beforeAll } from 'vitest'
import {
  DEMO_PASSWORD,
  DemoServer,
  apiSignIn,
  consoleUrl,
  demo,
  freshPage,
  launchBrowser,
  type ServerOptions,
} from './harness'

/** What a test file works with; filled in before its first test. */
export interface AdminPage {
  server: DemoServer
  browser: Browser
  page: Page
  /** Script errors and content-policy violations the page reported. */
  errors: string[]
  /** The admin's API token, for setting up and checking data. */
  token: string
}

export interface AdminPageOptions {
  server?: ServerOptions
  /** The page's window size, set before it signs in; the browser's own size otherwise. */
  viewport?: { width: number; height: number }
  /** Runs before the page signs in: routes, window size and data the screens should show. */
  beforeSignIn?: (bench: AdminPage) => Promise<void>
}

/**
 * Starts a demo server and a browser page before the file's tests, with the
 * admin signed in both through the API and in the page on the English admin
 * screen, and closes both after them.
 */
export function useAdminPage(options: AdminPageOptions = {}): AdminPage {
  const bench = {} as AdminPage
  beforeAll(async () => {
    bench.server = await DemoServer.start(options.server)
    bench.browser = await launchBrowser()
    Object.assign(bench, await freshPage(bench.browser))
    bench.token = (await apiSignIn(demo.admin)).access_token
    if (options.viewport) await bench.page.setViewportSize(options.viewport)
    await options.beforeSignIn?.(bench)
    await signInAs(bench.page, demo.admin, 'en')
    await bench.page.waitForURL(/#\/en\/admin$/)
  })
  afterAll(async () => {
    await bench.browser?.close()
    await bench.server?.dispose()
  })
  return bench
}

/** Goes to a screen address inside the running console, as a link would. */
export async function open(page: Page, screen: string): Promise<void> {
  await page.evaluate((address) => (window.location.hash = address), screen)
}

/** Signs in through the form of the given language, from a fresh start of the console. */
export async function signInAs(page: Page, email: string, lang: 'ar' | 'en' = 'en', next?: string): Promise<void> {
  const query = next ? `?next=${encodeURIComponent(next)}` : ''
  await page.goto('about:blank')
  await page.goto(consoleUrl(`/${lang}/login${query}`))
  await page.locator('input[type=email]').fill(email)
  await page.locator('input[type=password]').fill(DEMO_PASSWORD)
  await page.locator('button[type=submit]').click()
}

/** Empties the page's storage and cookies: the next start is signed out. */
export async function forget(page: Page): Promise<void> {
  await page.context().clearCookies()
  await page.evaluate(() => localStorage.clear())
}

/** The page's serious and critical accessibility findings, as "rule: target" lines. */
export async function seriousFindings(page: Page): Promise<string[]> {
  const { violations } = await new AxeBuilder({ page }).analyze()
  return violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .flatMap((violation) => violation.nodes.map((node) => `${violation.id}: ${node.target.join(' ')}`))
}

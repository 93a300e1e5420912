// Shared steps of the end-to-end tests: signing in through the form,
// opening screens inside the running console, and the accessibility scan.
import { AxeBuilder } from '@axe-core/playwright'
import type { Page } from 'playwright-core'
import { DEMO_PASSWORD, consoleUrl } from './harness'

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

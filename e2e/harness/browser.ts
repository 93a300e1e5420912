// Debian's chromium through playwright-core; never a downloaded browser.
// Each launch gets a fresh profile directory of its own (made by Playwright).
import { chromium, type Browser, type Page } from 'playwright-core'
import { ORIGIN } from './server'

export const CHROMIUM = process.env.DV_CHROMIUM || '/usr/bin/chromium'

/**
 * scripts/test-dates.sh moves the machine's clock for node and the server
 * (faketime, a preloaded library) but not for the browser, which that library
 * slows to a crawl: it starts without it, and each page gets the moved moment
 * from Playwright's clock instead (freshPage).
 */
const clockMoved = process.env.DV_E2E_CLOCK === 'moved'

export function launchBrowser(): Promise<Browser> {
  const env = { ...process.env }
  if (clockMoved) delete env.LD_PRELOAD
  return chromium.launch({
    executablePath: CHROMIUM,
    env,
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  })
}

/** Address of a console screen served by the test server, e.g. consoleUrl('/en/admin'). */
export function consoleUrl(screen = ''): string {
  return `${ORIGIN}/${screen ? '#' + screen : ''}`
}

/** The screen address of the page: the fragment without '#', e.g. '/en/login?next=...'. */
export function screenOf(page: Page): string {
  return decodeURIComponent(new URL(page.url()).hash.slice(1))
}

const loopback = new Set(['127.0.0.1', 'localhost', '[::1]'])

/**
 * A new page in a fresh context (own storage and cookies) that fails the test
 * on any uncaught script error or content-policy violation it reports. Nothing
 * it asks for leaves the machine: a request to another host is refused and
 * listed with the errors (a test that serves such addresses itself routes them).
 */
export async function freshPage(browser: Browser): Promise<{ page: Page; errors: string[] }> {
  // Reduced motion: a scan or a click then meets the settled screen, never a frame of a dialog's fade.
  const context = await browser.newContext({ locale: 'en-GB', timezoneId: 'Africa/Khartoum', reducedMotion: 'reduce' })
  const errors: string[] = []
  await context.route(
    (url) => /^https?:$/.test(url.protocol) && !loopback.has(url.hostname),
    (route) => {
      errors.push(`left the machine: ${route.request().url()}`)
      return route.abort('blockedbyclient')
    },
  )
  // The moved moment, running on from here (see launchBrowser).
  if (clockMoved) await context.clock.install({ time: Date.now() })
  const page = await context.newPage()
  page.on('pageerror', (error) => errors.push(error.message))
  page.on('console', (message) => {
    if (message.type() === 'error' && /Content Security Policy/i.test(message.text())) errors.push(message.text())
  })
  return { page, errors }
}

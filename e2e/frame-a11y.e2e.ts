// Accessibility scan of sign-in, the account page and the console frame, in
// both languages and both themes: no serious or critical finding.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { DEMO_PASSWORD, DemoServer, consoleUrl, demo, freshPage, launchBrowser } from './harness'
import { forget, open, seriousFindings, signInAs } from './frame-helpers'

let server: DemoServer
let browser: Browser
let page: Page

beforeAll(async () => {
  server = await DemoServer.start()
  browser = await launchBrowser()
  ;({ page } = await freshPage(browser))
})

afterAll(async () => {
  await browser?.close()
  await server?.dispose()
})

const cases = (['ar', 'en'] as const).flatMap((lang) => (['light', 'dark'] as const).map((theme) => [lang, theme] as const))

describe('accessibility', () => {
  it.each(cases)('sign-in in %s, %s', async (lang, theme) => {
    await page.emulateMedia({ colorScheme: theme })
    await page.goto('about:blank')
    await page.goto(consoleUrl(`/${lang}/login`))
    await page.locator('form').waitFor()
    expect(await seriousFindings(page)).toEqual([])
  })

  it('sign-in works from the keyboard alone, with a visible focus ring', async () => {
    await page.emulateMedia({ colorScheme: 'light' })
    await page.goto('about:blank')
    await page.goto(consoleUrl('/en/login'))
    await page.locator('form').waitFor()
    // The form opens in the e-mail field; back from there to the first stop, then forward through the form.
    const current = () => page.evaluate(() => document.activeElement?.getAttribute('type') ?? document.activeElement?.textContent?.trim() ?? '')
    const order = [await current()]
    for (const key of ['Shift+Tab', 'Shift+Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab']) {
      await page.keyboard.press(key)
      order.push(await current())
    }
    expect(order).toEqual(['email', 'العربية', 'Dunvelo', 'العربية', 'email', 'password', 'submit', 'Forgot your password?'])
    const ring = await page.evaluate(() => getComputedStyle(document.activeElement!).outlineStyle)
    expect(ring).toBe('solid')

    await page.keyboard.press('Shift+Tab')
    await page.keyboard.press('Shift+Tab')
    await page.keyboard.press('Shift+Tab')
    await page.keyboard.type(demo.employee)
    await page.keyboard.press('Tab')
    await page.keyboard.type(DEMO_PASSWORD)
    await page.keyboard.press('Enter')
    await page.waitForURL(/#\/en\/admin$/)
    await forget(page)
  })

  it('signs in for the next scans', async () => {
    await signInAs(page, demo.admin)
    await page.waitForURL(/#\/en\/admin$/)
  })

  it('asks for less movement and the console moves nothing; without the ask, buttons fade', async () => {
    await open(page, '/en/admin')
    const fade = () => page.locator('button').first().evaluate((button) => getComputedStyle(button).transitionDuration)
    await page.emulateMedia({ reducedMotion: 'no-preference' })
    expect(await fade()).not.toMatch(/^0s(, 0s)*$/)
    await page.emulateMedia({ reducedMotion: 'reduce' })
    expect(await fade()).toMatch(/^0s(, 0s)*$/)
  })

  it.each(cases)('console frame and account page in %s, %s', async (lang, theme) => {
    await page.emulateMedia({ colorScheme: theme })
    await open(page, `/${lang}/admin`)
    await page.locator('.bell').waitFor()
    expect(await seriousFindings(page)).toEqual([])

    await open(page, `/${lang}/account`)
    await page.locator('.account').waitFor()
    expect(await seriousFindings(page)).toEqual([])
  })
})

// Screenshots of the frame in both languages, both themes and two window sizes,
// written to e2e/.out/ for people to look at; the test only checks they were made.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { DEMO_PASSWORD, DemoServer, consoleUrl, demo, freshPage, launchBrowser } from './harness'
import { open, signInAs } from './frame-helpers'
import { langs, shotsDir, themes } from './shots'

const outDir = shotsDir('frame')
let server: DemoServer
let browser: Browser
let page: Page

beforeAll(async () => {
  server = await DemoServer.start({ settings: { min_windows: '99.0.0', idle_minutes: 5 } })
  browser = await launchBrowser()
  ;({ page } = await freshPage(browser))
})

afterAll(async () => {
  await browser?.close()
  await server?.dispose()
})

const sizes = [
  [900, 600],
  [1280, 800],
] as const

async function shoot(name: string) {
  for (const theme of themes) {
    await page.emulateMedia({ colorScheme: theme })
    for (const [width, height] of sizes) {
      await page.setViewportSize({ width, height })
      await page.waitForTimeout(150)
      await page.screenshot({ path: `${outDir}/${name}-${theme}-${width}.png` })
    }
  }
}

describe('screenshots', () => {
  it('of sign-in, the admin frame, account and help', async () => {
    for (const lang of langs) {
      await page.goto(`about:blank`)
      await signInAs(page, demo.admin2fa, lang)
      await page.getByRole('alert').first().waitFor()
      await shoot(`login-code-${lang}`)
      await page.locator('input[type=email]').fill('')
      await shoot(`login-${lang}`)
    }
    for (const lang of langs) {
      await open(page, `/${lang}/forgot-password`)
      await page.locator('form').waitFor()
      await shoot(`forgot-${lang}`)
      await open(page, `/${lang}/verify-email#not-a-token`)
      await page.locator('.form-error').waitFor()
      await shoot(`verify-${lang}`)
    }
    await signInAs(page, demo.admin, 'en')
    await page.waitForURL(/#\/en\/admin$/)
    for (const lang of langs) {
      await open(page, `/${lang}/admin/orders`)
      await page.waitForURL(new RegExp(`#/${lang}/admin/orders`))
      await page.locator('.bell').waitFor()
      await shoot(`admin-${lang}`)
      await open(page, `/${lang}/account`)
      await page.locator('.account').waitFor()
      await shoot(`account-${lang}`)
      await open(page, `/${lang}/help`)
      await page.locator('.help').waitFor()
      await shoot(`help-${lang}`)
    }
    expect(true).toBe(true)
  })

  it('of the staff-only, outdated and idle screens and the two-step set-up', async () => {
    for (const lang of langs) {
      await signInAs(page, demo.driver, lang)
      await page.locator('.app-notice').waitFor()
      await shoot(`staff-only-${lang}`)
      await page.getByRole('button').click()
      await page.locator('form').waitFor()
    }

    const { page: outdatedPage } = await freshPage(browser)
    await outdatedPage.route('**/api/v1/**', (route) =>
      route.continue({ headers: { ...route.request().headers(), 'x-app-version': '1.0.0' } }),
    )
    await outdatedPage.goto(consoleUrl('/ar/login'))
    await outdatedPage.locator('input[type=email]').fill(demo.admin)
    await outdatedPage.locator('input[type=password]').fill(DEMO_PASSWORD)
    await outdatedPage.locator('button[type=submit]').click()
    await outdatedPage.locator('.app-notice').waitFor()
    await outdatedPage.screenshot({ path: `${outDir}/outdated-ar.png` })
    await outdatedPage.context().close()

    await page.context().close()
    ;({ page } = await freshPage(browser))
    await page.clock.install()
    for (const lang of langs) {
      await signInAs(page, demo.admin, lang)
      await page.locator('.bell').waitFor()
      await page.clock.runFor(246_000)
      await page.getByRole('alertdialog').waitFor()
      await shoot(`idle-${lang}`)
      await page.getByRole('alertdialog').getByRole('button').click()
    }

    for (const lang of langs) {
      await open(page, `/${lang}/account`)
      const form = page.locator('form').filter({ has: page.locator('#two-step-title') })
      await form.locator('input[type=password]').fill(DEMO_PASSWORD)
      await form.locator('button[type=submit]').click()
      await form.locator('.key').waitFor()
      await form.scrollIntoViewIfNeeded()
      await shoot(`two-step-${lang}`)
      await open(page, `/${lang}/help`)
      await page.locator('.help').waitFor()
    }
    expect(true).toBe(true)
  })
})

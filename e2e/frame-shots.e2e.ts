// Screenshots of the frame in both languages, both themes and two window sizes,
// written to e2e/.out/ for people to look at; the test only checks they were made.
import { mkdirSync } from 'node:fs'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { DemoServer, demo, freshPage, launchBrowser } from './harness'
import { repoRoot } from './harness/paths'
import { open, signInAs } from './frame-helpers'

const outDir = `${repoRoot}e2e/.out/frame`
let server: DemoServer
let browser: Browser
let page: Page

beforeAll(async () => {
  mkdirSync(outDir, { recursive: true })
  server = await DemoServer.start()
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
const themes = ['light', 'dark'] as const
const langs = ['ar', 'en'] as const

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
})

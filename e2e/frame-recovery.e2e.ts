// Password recovery, the new-password screen and e-mail confirmation, with the
// links the server mails (read from its outbox).
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { DemoServer, consoleUrl, demo, freshPage, launchBrowser } from './harness'
import { signInAs } from './frame-helpers'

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

/** The newest link to the given screen in the outbox. */
async function mailedLink(screen: string): Promise<string> {
  const links = (await server.outbox()).match(new RegExp(`http\\S+#/\\w+/${screen}#\\S*`, 'g')) ?? []
  if (!links.length) throw new Error(`no ${screen} link in the outbox`)
  return links[links.length - 1]!
}

describe('password recovery', () => {
  it('sends a link, then sets a new password of at least 8 characters with it', async () => {
    await page.goto('about:blank')
    await signInAs(page, 'nobody@dunvelo.test')
    await page.getByRole('link', { name: 'Forgot your password?' }).click()
    await page.getByRole('heading', { name: 'Forgot your password?' }).waitFor()
    await page.getByLabel('Email').fill(demo.employee)
    await page.getByRole('button', { name: 'Send link' }).click()
    await page.getByText('If an account has this email, a link is on its way.').waitFor()

    await page.goto('about:blank')
    await page.goto((await mailedLink('reset-password')).replace('#/ar/', '#/en/'))
    const field = page.getByLabel('New password')
    await field.fill('short')
    let sent = 0
    page.on('request', (request) => void (request.url().includes('/auth/password/reset') && sent++))
    await page.getByRole('button', { name: 'Save password' }).click()
    expect(await field.evaluate((input: HTMLInputElement) => input.validity.tooShort)).toBe(true)
    expect(sent).toBe(0)

    await field.fill('a-new-password-1')
    await page.getByRole('button', { name: 'Save password' }).click()
    await page.getByText('Password saved. Sign in with it.').waitFor()
    expect(await field.count()).toBe(0)
    await page.getByRole('link', { name: 'Sign in' }).click()
    await page.getByLabel('Email').fill(demo.employee)
    await page.getByLabel('Password').fill('a-new-password-1')
    await page.getByRole('button', { name: 'Sign in' }).click()
    await page.waitForURL(/#\/en\/admin$/)
  })
})

describe('e-mail confirmation', () => {
  it('an unconfirmed employee confirms from the mailed link and the account page follows', async () => {
    await signInAs(page, demo.unverified)
    await page.waitForURL(/#\/en\/account$/)
    await page.getByText('Open the link we sent to confirm your email.', { exact: false }).waitFor()
    expect(await page.getByText('Your account is active.').count()).toBe(0)
    await page.getByRole('button', { name: 'Send the link again' }).click()
    await page.getByText('Sent. Check your inbox and spam folder.').waitFor()

    const link = (await mailedLink('verify-email')).replace('#/ar/', '#/en/')
    await page.evaluate((address) => (window.location.hash = address.slice(address.indexOf('#') + 1)), link)
    await page.getByText('Your email is confirmed.').waitFor()
    await page.getByRole('link', { name: 'Profile' }).click()
    await page.getByText('Your account is active.').waitFor()
    expect(await page.getByRole('button', { name: 'Send the link again' }).count()).toBe(0)
  })

  it('an empty token still asks the server and shows its answer', async () => {
    await page.evaluate(() => (window.location.hash = '/en/verify-email'))
    await page.getByRole('alert').waitFor()
    expect(await page.getByText('Your email is confirmed.').count()).toBe(0)
  })
})

describe('help page', () => {
  it('falls back to the catalogue texts when nothing can be fetched or was cached', async () => {
    await page.goto('about:blank')
    await page.goto(consoleUrl('/en/help'))
    await page.getByRole('heading', { name: 'Common questions' }).waitFor()
    await expect.poll(() => page.locator('details').count()).toBeGreaterThan(0)
    // Leave, forget the cached answers, lose the server, come back.
    await page.evaluate(() => (window.location.hash = '/en/login'))
    // The sign-in screen's code comes from the server too: have it before the server goes.
    await page.getByRole('heading', { name: 'Sign in' }).waitFor()
    await page.evaluate(() => Object.keys(localStorage).forEach((key) => key.startsWith('dv_cache:') && localStorage.removeItem(key)))
    await server.stop()
    try {
      await page.evaluate(() => (window.location.hash = '/en/help'))
      await page.getByText('No questions yet. Contact us and we will help.').waitFor()
      expect(await page.locator('details').count()).toBe(0)
      expect(await page.getByRole('heading', { name: 'How to pay' }).count()).toBe(1)
      expect(await page.locator('ol > li').count()).toBe(4)
      expect(await page.getByRole('heading', { name: 'How to follow your request' }).count()).toBe(1)
    } finally {
      await server.resume()
    }
  })
})

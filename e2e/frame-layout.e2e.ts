// The console frame against the real server: menu per role, the bell's count,
// the offline banner and resting buttons, the idle time-out on a controlled
// clock, the theme after the system preference, and two-step set-up.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { DEMO_PASSWORD, DemoServer, demo, freshPage, launchBrowser, screenOf, totp } from './harness'
import { open, signInAs } from './frame-helpers'

let server: DemoServer
let browser: Browser

beforeAll(async () => {
  server = await DemoServer.start({ settings: { idle_minutes: 5 } })
  browser = await launchBrowser()
})

afterAll(async () => {
  await browser?.close()
  await server?.dispose()
})

async function signedIn(email: string, withClock = false): Promise<Page> {
  const { page } = await freshPage(browser)
  if (withClock) await page.clock.install()
  await signInAs(page, email)
  await page.waitForURL(/#\/en\/admin$/)
  await page.locator('.bell').waitFor()
  return page
}

const menuEntries = (page: Page) => page.getByRole('navigation', { name: 'Menu' }).getByRole('link').allInnerTexts()
const headings = (page: Page) => page.getByRole('navigation', { name: 'Menu' }).getByRole('button')
const headingTexts = async (page: Page) => (await headings(page).allTextContents()).map((text) => text.trim())

async function openAllGroups(page: Page): Promise<string[]> {
  const seen: string[] = []
  for (const heading of await headings(page).all()) {
    if ((await heading.getAttribute('aria-expanded')) === 'false') await heading.click()
    seen.push(...(await menuEntries(page)))
  }
  return [...new Set(seen)]
}

describe('menu', () => {
  it('an employee sees six groups and no admin-only entry', async () => {
    const page = await signedIn(demo.employee)
    expect(await headingTexts(page)).toEqual(['Services', 'People', 'Vehicles', 'Money', 'Reports', 'System'])
    expect(await openAllGroups(page)).toEqual([
      'Home', 'Shipments', 'Bookings', 'Fleet', 'Procurement', 'Solutions', 'Users', 'Vehicles', 'Payments', 'Reports', 'Content',
    ])
    await page.context().close()
  })

  it('an admin also sees Earnings, Settings and Audit log; one group is open at a time and remembered', async () => {
    const page = await signedIn(demo.admin)
    const entries = await openAllGroups(page)
    expect(entries.filter((entry) => ['Earnings', 'Settings', 'Audit log'].includes(entry))).toEqual([
      'Earnings', 'Settings', 'Audit log',
    ])
    // The last heading pressed is the only open group.
    expect(await page.locator('[aria-expanded=true]').count()).toBe(1)
    expect(await page.evaluate(() => localStorage.getItem('dv_nav_open'))).toBe('system')

    // An address inside a group opens it and marks its entry.
    await open(page, '/en/admin/fleet')
    await expect.poll(() => page.getByRole('button', { name: 'Services' }).getAttribute('aria-expanded')).toBe('true')
    expect(await page.locator('[aria-current=page]').innerText()).toBe('Fleet')
    await page.getByRole('button', { name: 'Services' }).click()
    expect(await page.evaluate(() => localStorage.getItem('dv_nav_open'))).toBe('')
    await page.context().close()
  })
})

describe('language switch', () => {
  it('opens the same screen with its query in the other language, mirrored', async () => {
    const page = await signedIn(demo.employee)
    await open(page, '/en/admin/orders?status=taken&page=2')
    // The link follows the screen once the router has arrived there (its chunk may still be loading).
    const arabic = page.getByRole('link', { name: 'العربية' })
    await expect.poll(() => arabic.getAttribute('href')).toContain('orders')
    await arabic.click()
    await page.waitForURL(/#\/ar\//)
    expect(screenOf(page)).toBe('/ar/admin/orders?status=taken&page=2')
    await expect.poll(() => page.locator('html').getAttribute('dir')).toBe('rtl')
    // The menu sits at the start side: on the right in Arabic.
    const menuBox = await page.locator('aside').boundingBox()
    expect(menuBox!.x).toBeGreaterThan(500)
    expect((await page.locator('aside .logo').boundingBox())!.width).toBe(140)
    await page.getByRole('link', { name: 'English' }).click()
    await page.waitForURL(/#\/en\//)
    expect(screenOf(page)).toBe('/en/admin/orders?status=taken&page=2')
    expect((await page.locator('aside .logo').boundingBox())!.width).toBe(140)
    await page.context().close()
  })
})

describe('bell', () => {
  it.each([
    [demo.admin, 'Notifications (4)', '4'],
    [demo.employee, 'Notifications (120)', '99+'],
  ])('%s: label "%s", badge "%s"', async (email, label, badge) => {
    const page = await signedIn(email)
    const bell = page.getByRole('link', { name: label })
    await bell.waitFor()
    expect(await bell.innerText()).toBe(badge)
    await page.context().close()
  })
})

describe('idle time-out with idle_minutes = 5', () => {
  it('warns between 240 and 245 s, ignores activity while warning, and signs out by 305 s', async () => {
    const page = await signedIn(demo.employee, true)
    const dialog = page.getByRole('alertdialog')
    await page.clock.runFor(235_000)
    expect(await dialog.count()).toBe(0)
    await page.clock.runFor(10_000)
    await dialog.waitFor()
    expect(await dialog.getByRole('heading').innerText()).toBe('You will be signed out soon because of inactivity.')

    await page.mouse.move(10, 10)
    await page.keyboard.press('Shift')
    await page.clock.runFor(6_000)
    expect(await dialog.isVisible()).toBe(true)

    await page.clock.runFor(55_000)
    await page.waitForURL(/#\/en\/login$/)
    expect(await page.evaluate(() => localStorage.getItem('dv_session'))).toBeNull()
    await page.context().close()
  })

  it('"Stay signed in" closes the warning and starts the count again', async () => {
    const page = await signedIn(demo.employee, true)
    await page.clock.runFor(250_000)
    await page.getByRole('button', { name: 'Stay signed in' }).click()
    await expect.poll(() => page.getByRole('alertdialog').count()).toBe(0)
    await page.clock.runFor(200_000)
    expect(await page.getByRole('alertdialog').count()).toBe(0)
    expect(page.url()).toMatch(/#\/en\/admin$/)
    await page.context().close()
  })
})

describe('theme', () => {
  it('follows the system colour scheme, live', async () => {
    const page = await signedIn(demo.admin)
    const theme = () => page.locator('html').getAttribute('data-theme')
    const background = () => page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor)
    expect(await theme()).toBe('light')
    expect(await background()).toBe('rgb(255, 255, 255)')
    await page.emulateMedia({ colorScheme: 'dark' })
    await expect.poll(theme).toBe('dark')
    expect(await background()).toBe('rgb(22, 16, 17)')
    await page.emulateMedia({ colorScheme: 'light' })
    await expect.poll(theme).toBe('light')
    await page.context().close()
  })
})

describe('account: two-step sign-in', () => {
  it('sets it up with the key shown in fours, turns it on with a code, and off again', async () => {
    const page = await signedIn(demo.admin)
    await open(page, '/en/account')
    const form = page.locator('form', { has: page.getByRole('heading', { name: 'Two-step sign-in' }) })
    await form.waitFor()
    await form.getByLabel('Password').fill(DEMO_PASSWORD)
    await form.getByRole('button', { name: 'Set up' }).click()

    const keyLine = form.locator('.key')
    await keyLine.waitFor()
    const shown = await keyLine.innerText()
    expect(shown).toMatch(/^([A-Z2-7]{4} )*[A-Z2-7]{1,4}$/)
    expect(await form.getByLabel('Password').count()).toBe(0)
    await form.getByLabel('6-digit code').fill(totp(shown.replace(/ /g, '')))
    await form.getByRole('button', { name: 'Turn on' }).click()
    await form.getByText('On', { exact: true }).waitFor()

    await form.getByLabel('Password').fill(DEMO_PASSWORD)
    // A code is accepted once: the next time step's code, which the server's clock drift allows.
    await form.getByLabel('6-digit code').fill(totp(shown.replace(/ /g, ''), Date.now() + 30_000))
    await form.getByRole('button', { name: 'Turn off' }).click()
    await form.getByRole('button', { name: 'Set up' }).waitFor()
    expect(await form.getByText('On', { exact: true }).count()).toBe(0)
    await page.context().close()
  })
})

describe('idle time-out without the server', () => {
  it('rests the warning\'s button like every dialog button, and still signs out locally', async () => {
    const page = await signedIn(demo.employee, true)
    // The limit is the server's (5 minutes): stopped before the console has it, the 15-minute default would hold.
    await expect.poll(() => page.evaluate(() => localStorage.getItem('dv_idle_ms'))).toBe('300000')
    await server.stop()
    try {
      await page.clock.runFor(246_000) // the bell's refreshes get no answer meanwhile
      const stay = page.getByRole('alertdialog').getByRole('button', { name: 'Stay signed in' })
      await stay.waitFor()
      await expect.poll(() => stay.evaluate((button) => getComputedStyle(button).pointerEvents)).toBe('none')
      await page.clock.runFor(60_000)
      await page.waitForURL(/#\/en\/login$/)
      expect(await page.evaluate(() => localStorage.getItem('dv_session'))).toBeNull()
    } finally {
      await server.resume()
    }
    await page.context().close()
  })
})

describe('offline', () => {
  it('shows the banner and rests the screen\'s buttons while the server is away, and ends when it returns', async () => {
    const page = await signedIn(demo.admin)
    await open(page, '/en/account')
    const save = page.getByRole('button', { name: 'Save', exact: true })
    const banner = page.getByRole('status').filter({ hasText: 'No connection' })
    const style = (property: 'opacity' | 'pointerEvents') => save.evaluate((button, name) => getComputedStyle(button)[name], property)
    await save.waitFor() // the form needs its record from the server before it goes away

    await server.stop()
    try {
      await save.click()
      await banner.waitFor()
      expect(await banner.innerText()).toBe('No connection. Saving is paused until the internet returns.')
      await expect.poll(() => style('opacity')).toBe('0.55')
      expect(await style('pointerEvents')).toBe('none')
      const langSwitch = page.locator('header').getByRole('link', { name: 'العربية' })
      expect(await langSwitch.evaluate((link) => getComputedStyle(link).pointerEvents)).toBe('auto')
    } finally {
      await server.resume()
    }

    // The next answer from the server ends it: here the help page's requests.
    await page.getByRole('link', { name: 'Help' }).click()
    await expect.poll(() => banner.count()).toBe(0)
    await page.goBack()
    await save.waitFor()
    await expect.poll(() => style('opacity')).toBe('1')
    await page.context().close()
  })
})

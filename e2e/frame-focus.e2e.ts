// Keyboard focus in the console frame against the real server: sign-in starts
// in the e-mail field, the skip link is the first stop and leads to the
// content, a new screen puts focus on its heading while a filter change leaves
// it in the search box, and a dialog takes focus, keeps Tab inside, closes on
// Escape and gives focus back to the button that opened it, the page behind
// inert while it is open.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { consoleUrl } from './harness'
import { forget, open, useAdminPage } from './frame-helpers'

const bench = useAdminPage()
let page: Page

beforeAll(() => {
  ;({ page } = bench)
})

/** What has focus, as its tag and its label or text. */
function focused(): Promise<string> {
  return page.evaluate(() => {
    const element = document.activeElement as HTMLElement | null
    if (!element) return ''
    const label = element.id ? document.querySelector(`label[for="${element.id}"]`)?.textContent : null
    const name = element.getAttribute('aria-label') ?? label ?? element.closest('label')?.textContent ?? element.textContent ?? ''
    return `${element.tagName.toLowerCase()} ${name.trim()}`
  })
}

const pageInert = () => page.locator('#app').evaluate((root) => (root as HTMLElement).inert)

const insideDialog = () => page.evaluate(() => document.activeElement?.closest('[role=dialog], [role=alertdialog]') !== null)

/** Tabs forward and back through the open dialog; every stop stays inside it. */
async function tabsStayInside(presses: number) {
  for (const key of ['Tab', 'Shift+Tab']) {
    for (let i = 0; i < presses; i++) {
      await page.keyboard.press(key)
      expect(await insideDialog(), `${key} #${i + 1}`).toBe(true)
    }
  }
}

/** Opens a dialog from `opener`, checks where focus lands, Tab, Escape and the focus coming back. */
async function dialogKeepsFocus(opener: Locator, role: 'dialog' | 'alertdialog', firstStop: RegExp) {
  await opener.focus()
  await page.keyboard.press('Enter')
  const dialog = page.getByRole(role)
  await dialog.waitFor()
  await expect.poll(focused).toMatch(firstStop)
  expect(await pageInert()).toBe(true)
  await tabsStayInside(12)
  await page.keyboard.press('Escape')
  await dialog.waitFor({ state: 'detached' })
  expect(await pageInert()).toBe(false)
  expect(await opener.evaluate((element) => element === document.activeElement)).toBe(true)
}

describe('keyboard focus', () => {
  it('Record payout starts at its first field, keeps Tab inside and gives focus back on Escape', async () => {
    await open(page, '/en/admin/earnings')
    const opener = page.locator('.balance').getByRole('button', { name: 'Record payout' }).first()
    await opener.waitFor()
    await dialogKeepsFocus(opener, 'dialog', /^input/)
  })

  it('New user starts at its first field, keeps Tab inside and gives focus back on Escape', async () => {
    await open(page, '/en/admin/users')
    const opener = page.getByRole('button', { name: 'New user' })
    await opener.waitFor()
    await dialogKeepsFocus(opener, 'dialog', /^select Role/)
  })

  it('a question starts at its confirming button and Escape declines it', async () => {
    await open(page, '/en/admin/content?tab=team')
    const opener = page.locator('.dv-screen').getByRole('button', { name: 'Remove' }).first()
    await opener.waitFor()
    await dialogKeepsFocus(opener, 'alertdialog', /^button Confirm$/)
  })

  it('a new screen focuses its heading; a change of tab in the query leaves focus on the tab', async () => {
    await open(page, '/en/admin')
    const menu = page.getByRole('navigation')
    await menu.getByRole('button', { name: 'People' }).click()
    await menu.getByRole('link', { name: 'Users' }).click()
    await page.waitForURL(/#\/en\/admin\/users/)
    await expect.poll(focused).toBe('h1 Users')

    await open(page, '/en/admin/content?tab=team')
    const selected = page.getByRole('tab', { selected: true })
    await selected.waitFor()
    await selected.focus()
    const before = page.url()
    await page.keyboard.press('ArrowRight')
    await expect.poll(() => page.url()).not.toBe(before)
    expect(await page.evaluate(() => document.activeElement?.getAttribute('role'))).toBe('tab')
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-selected'))).toBe('true')
  })

  it('the skip link is the first stop of the frame and leads to the content', async () => {
    await page.goto('about:blank')
    await page.goto(consoleUrl('/en/admin/users'))
    await page.locator('.dv-screen h1').waitFor()
    await page.keyboard.press('Tab')
    expect(await focused()).toBe('a Skip to content')
    await page.keyboard.press('Enter')
    expect(await focused()).toBe('h1 Users')
  })

  it('sign-in opens with the e-mail field focused', async () => {
    await forget(page)
    await page.goto('about:blank')
    await page.goto(consoleUrl('/en/login'))
    await page.locator('form').waitFor()
    await expect.poll(focused).toMatch(/^input Email/)
  })
})

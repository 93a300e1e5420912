// The audit log against the real server: an account the admin creates through
// the API and suspends through the users screen shows up as two lines naming
// the admin, the action, the record and what changed; the screen passes the
// accessibility scan in both languages, and an employee is kept out of it.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { demo, freshPage } from './harness'
import { open, seriousFindings, signInAs, useAdminPage } from './frame-helpers'
import { api, type Paged } from './orders-helpers'
import { createAccount, showAccount } from './users-helpers'

const bench = useAdminPage({ viewport: { width: 1280, height: 900 } })
let page: Page
let token: string

beforeAll(() => {
  ;({ page, token } = bench)
})

/** The cells of each line of the log on screen. */
async function lines(): Promise<string[][]> {
  const rows = page.locator('.audit tbody tr')
  const all: string[][] = []
  for (const row of await rows.all()) all.push((await row.locator('td').allInnerTexts()).map((text) => text.trim()))
  return all
}

describe('audit log', () => {
  it('lists what the admin just did: who, which action, which record and what changed', async () => {
    const me = await api<{ name: string }>(token, 'GET', '/me')
    const account = await createAccount(token, 'audited', 'e2e-Audit-Pass-3301')

    const row = await showAccount(page, account.email)
    await row.getByRole('button', { name: 'Suspend' }).click()
    const dialog = page.getByRole('dialog')
    await dialog.getByLabel('Reason').fill('Licence out of date')
    await dialog.getByRole('button', { name: 'Confirm' }).click()
    await dialog.waitFor({ state: 'detached' })
    await row.getByText('Suspended').waitFor()

    await open(page, '/en/admin/audit-log')
    await page.locator('.audit tbody tr').first().waitFor()
    expect(await page.locator('.audit th').allInnerTexts()).toEqual(['When', 'Who', 'Action', 'Record', 'Details'])
    const mine = (await lines()).filter((cells) => cells[3] === `user ${account.id}`)
    // Newest first: the suspension above the creation.
    expect(mine.map((cells) => cells.slice(1, 3))).toEqual([
      [me.name, 'user.suspend'],
      [me.name, 'user.create'],
    ])
    const details = JSON.parse(mine[0]![4]!) as Record<string, unknown>
    expect(details).toEqual({ status: ['active', 'suspended'], reason: 'Licence out of date' })
    // Khartoum time, seconds included.
    expect(mine[0]![0]).toMatch(/^\d{2}\/\d{2}\/\d{4}, \d{2}:\d{2}:\d{2}$/)
    expect(await page.locator('.audit .pager').innerText()).toMatch(/Total: \d+/)
    expect(await seriousFindings(page)).toEqual([])
  })

  it('pages to the end of the log, where Next rests, and back', async () => {
    const count = async () => (await api<Paged<unknown>>(token, 'GET', '/audit-log?page=1')).meta
    const before = await count()
    // Enough entries for a second page, each a new account.
    for (let made = before.total; made <= before.per_page; made += 1) {
      await createAccount(token, 'paging', 'e2e-Audit-Pass-3302')
    }
    const { total, per_page: perPage } = await count()
    const last = Math.ceil(total / perPage)
    await open(page, '/en/admin/audit-log')
    const [previous, next] = [page.locator('.audit .pager button').first(), page.locator('.audit .pager button').last()]
    await page.locator('.audit tbody tr').first().waitFor()
    expect(await page.locator('.audit .pager').innerText()).toContain(`Total: ${total}`)
    expect(await previous.isDisabled()).toBe(true)
    for (let shown = 1; shown < last; shown += 1) {
      expect(await next.isDisabled()).toBe(false)
      const first = await page.locator('.audit tbody tr').first().innerText()
      await next.click()
      await expect.poll(() => page.locator('.audit tbody tr').first().innerText()).not.toBe(first)
    }
    expect(await next.isDisabled()).toBe(true)
    expect(await page.locator('.audit tbody tr').count()).toBe(total - (last - 1) * perPage)
    await previous.click()
    await expect.poll(() => page.locator('.audit tbody tr').count()).toBe(perPage)
  })

  it('reads in Arabic, right to left, with machine words kept left to right', async () => {
    await open(page, '/ar/admin/audit-log')
    await page.locator('.audit th').first().waitFor()
    await expect.poll(() => page.locator('.audit h1').innerText()).not.toBe('Audit log')
    expect(await page.locator('html').getAttribute('dir')).toBe('rtl')
    expect(await page.locator('.audit tbody tr td:nth-child(3) [dir=ltr]').first().innerText()).toMatch(/^[a-z_.]+$/)
    expect(await seriousFindings(page)).toEqual([])
  })

  it('keeps the employee out: the address leads elsewhere and the log is never asked for', async () => {
    const { page: employeePage } = await freshPage(bench.browser)
    try {
      const asked: string[] = []
      employeePage.on('request', (request) => {
        if (request.url().includes('/audit-log')) asked.push(request.url())
      })
      await signInAs(employeePage, demo.employee)
      await employeePage.waitForURL(/#\/en\/admin$/)
      await open(employeePage, '/en/admin/audit-log')
      await employeePage.waitForURL((url) => !url.hash.includes('audit-log'))
      expect(asked).toEqual([])
    } finally {
      await employeePage.context().close()
    }
  })
})

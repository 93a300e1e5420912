// The settings screen against the real server: a refused general save shown at
// its field, a new idle limit followed by the console, a new bank account
// offered where clients pay, a new city offered in a form's city choice, every
// tab clean for assistive technology, and no way in for an employee.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { demo, freshPage, screenOf } from './harness'
import { open, seriousFindings, signInAs, useAdminPage } from './frame-helpers'
import { api, type Paged } from './orders-helpers'

const bench = useAdminPage()
let page: Page
let token: string

interface Settings {
  values: Record<string, unknown>
  states: { id: string; name_en: string; cities: { id: string; name_en: string }[] }[]
}
interface Order {
  id: string
  charge: { currency: string; can_pay: boolean; status: string } | null
}

beforeAll(() => {
  ;({ page, token } = bench)
})

const tabNames = ['General', 'Delivery rates', 'Bank accounts', 'States', 'Cities']

/** Opens the settings screen on a tab, once the settings have arrived. */
async function openTab(name: string): Promise<Locator> {
  await open(page, '/en/admin/settings')
  const tab = page.getByRole('tab', { name })
  await tab.click()
  const panel = page.getByRole('tabpanel', { name })
  await panel.waitFor()
  return panel
}

/** Adds a row through a list's "Add" dialog, filling fields by label. */
async function addRow(panel: Locator, fill: (dialog: Locator) => Promise<void>) {
  await panel.getByRole('button', { name: 'Add' }).click()
  const dialog = page.getByRole('dialog', { name: 'Add' })
  await fill(dialog)
  await dialog.getByRole('button', { name: 'Save' }).click()
  await dialog.waitFor({ state: 'detached' })
}

describe('settings screen', () => {
  it('shows the five tabs in order, General first, and each is clean for assistive technology', async () => {
    await open(page, '/en/admin/settings')
    await page.getByRole('tab').first().waitFor()
    expect(await page.getByRole('tab').allInnerTexts()).toEqual(tabNames)
    expect(await page.getByRole('tab', { selected: true }).innerText()).toBe('General')
    for (const name of tabNames) {
      await page.getByRole('tab', { name }).click()
      await page.getByRole('tabpanel', { name }).waitFor()
      expect(await seriousFindings(page), name).toEqual([])
    }
  })

  it('a cleared idle limit is sent as 0 and refused at "Sign staff out after (minutes)"; nothing is stored', async () => {
    const panel = await openTab('General')
    const before = await api<Settings>(token, 'GET', '/settings')
    const field = panel.getByLabel('Sign staff out after (minutes)')
    await field.fill('')
    const [request] = await Promise.all([
      page.waitForRequest((sent) => sent.method() === 'PUT' && sent.url().endsWith('/api/v1/settings')),
      panel.getByRole('button', { name: 'Save' }).click(),
    ])
    expect(request.postDataJSON()).toMatchObject({ idle_minutes: 0 })
    const error = panel.locator('label', { has: page.locator('input[name=idle_minutes]') }).getByRole('alert')
    await error.waitFor()
    expect(await error.innerText()).toBe('Too short or too small')
    expect(await api<Settings>(token, 'GET', '/settings')).toEqual(before)
  })

  it('a new idle limit is the one the console then uses: stored at its next start, and the warning comes a minute before it', async () => {
    const panel = await openTab('General')
    await panel.getByLabel('Sign staff out after (minutes)').fill('7')
    await panel.getByRole('button', { name: 'Save' }).click()
    await panel.getByText('Saved.').waitFor()
    expect((await api<Settings>(token, 'GET', '/settings')).values.idle_minutes).toBe(7)

    // Another staff member's console, started after the change, on a clock of its own.
    const { page: other } = await freshPage(bench.browser)
    await other.clock.install()
    await signInAs(other, demo.employee)
    await other.waitForURL(/#\/en\/admin$/)
    await expect.poll(() => other.evaluate(() => localStorage.getItem('dv_idle_ms'))).toBe('420000')
    const warning = other.getByRole('alertdialog')
    await other.clock.runFor(355_000)
    expect(await warning.count()).toBe(0)
    await other.clock.runFor(10_000)
    await warning.waitFor()
    await other.context().close()
  })

  it('a new bank account is titled "bank · number · currency" and offered in the payment box of an unpaid charge', async () => {
    const panel = await openTab('Bank accounts')
    await addRow(panel, async (dialog) => {
      expect(await dialog.getByLabel('Currency').inputValue()).toBe('SDG')
      expect(await dialog.getByLabel('Active').isChecked()).toBe(true)
      await dialog.getByLabel('Bank', { exact: true }).fill('Nile Test Bank')
      await dialog.getByLabel('Account name').fill('Dunvelo Logistics')
      await dialog.getByLabel('Account number').fill('5500-1234-77')
    })
    await panel.getByText('Nile Test Bank · 5500-1234-77 · SDG').waitFor()

    const waiting = await api<Paged<Order>>(token, 'GET', '/delivery-orders?status=pending_payment')
    const details = await Promise.all(waiting.data.map((order) => api<Order>(token, 'GET', `/delivery-orders/${order.id}`)))
    const order = details.find((detail) => detail.charge?.can_pay && detail.charge.currency === 'SDG')
    expect(order).toBeDefined()
    await open(page, `/en/admin/orders/${order!.id}`)
    await page.locator('.payment-box').getByText('5500-1234-77').waitFor()
  })

  it('a new city carries its state and is offered in the city choice of a quote request', async () => {
    const { states } = await api<Settings>(token, 'GET', '/settings')
    const state = states[0]!
    const panel = await openTab('Cities')
    await addRow(panel, async (dialog) => {
      expect(await dialog.getByLabel('Active').isChecked()).toBe(true)
      await dialog.getByLabel('State').selectOption({ label: state.name_en })
      await dialog.getByLabel('Name (Arabic)').fill('مدينة الاختبار')
      await dialog.getByLabel('Name (English)').fill('Testville')
      await dialog.getByLabel('Latitude').fill('15.5')
      await dialog.getByLabel('Longitude').fill('32.56')
    })
    await panel.getByText('Testville', { exact: true }).waitFor()
    const after = await api<Settings>(token, 'GET', '/settings')
    expect(after.states.find((entry) => entry.id === state.id)!.cities.map((city) => city.name_en)).toContain('Testville')

    await open(page, '/en/admin/quotes/new')
    const choice = page.getByLabel('Delivery city')
    await choice.locator('option', { hasText: 'Testville' }).waitFor({ state: 'attached' })
  })

  it('offers no "Remove" on bank accounts, states or cities', async () => {
    for (const name of ['Bank accounts', 'States', 'Cities']) {
      const panel = await openTab(name)
      await panel.getByRole('button', { name: 'Edit' }).first().waitFor()
      expect(await panel.getByRole('button', { name: 'Remove' }).count(), name).toBe(0)
    }
  })

  it('sends an employee who opens it to their account page', async () => {
    const { page: other } = await freshPage(bench.browser)
    await signInAs(other, demo.employee)
    await other.waitForURL(/#\/en\/admin$/)
    await open(other, '/en/admin/settings')
    await expect.poll(() => screenOf(other)).toBe('/en/account')
    await other.context().close()
  })
})

// Typed input against the real server: numbers, codes and amounts typed in
// Arabic digits are stored as Western digits, a refused nested member shows at
// its own field, and the console's own check, not the browser's, speaks first.
import { readFileSync } from 'node:fs'
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page, Request } from 'playwright-core'
import { demo, freshPage, totp } from './harness'
import { repoRoot } from './harness/paths'
import { open, signInAs, useAdminPage } from './frame-helpers'
import { api, type Paged } from './orders-helpers'

const bench = useAdminPage()
let page: Page
let token: string

beforeAll(() => {
  ;({ page, token } = bench)
})

/** Western digits as typed on an Arabic keyboard. */
const arabic = (digits: string) => digits.replace(/[0-9]/g, (digit) => String.fromCharCode(0x0660 + Number(digit)))

const arabicTexts = JSON.parse(readFileSync(`${repoRoot}console/i18n/ar.json`, 'utf8')) as {
  errors: { checkFields: string; fields: Record<string, string> }
}

interface Vehicle {
  id: string
  year: number | null
  prices: { unit: string; price: number | string }[]
}
interface Payment {
  id: string
  amount: number | string
  refunded: number | string
  subject?: { id: string } | null
}

/** The requests the page sends to the API while `act` runs, as "METHOD /path". */
async function sentDuring(act: () => Promise<void>): Promise<string[]> {
  const sent: string[] = []
  const note = (request: Request) => {
    const url = new URL(request.url())
    if (url.pathname.startsWith('/api/')) sent.push(`${request.method()} ${url.pathname}`)
  }
  page.on('request', note)
  try {
    await act()
  } finally {
    page.off('request', note)
  }
  return sent
}

const focusedName = () => page.evaluate(() => (document.activeElement as HTMLInputElement | null)?.name ?? '')

describe('a vehicle', () => {
  let target: Vehicle

  beforeAll(async () => {
    const [row] = (await api<Paged<{ id: string }>>(token, 'GET', '/vehicles?page=1')).data
    target = await api<Vehicle>(token, 'GET', `/vehicles/${row!.id}`)
    await open(page, `/en/admin/vehicles/${target.id}`)
    await page.waitForFunction(() => document.querySelector<HTMLInputElement>('.vehicle__form input[name=plate]')?.value)
  })

  it('takes a year and a price typed in Arabic digits and stores them as numbers', async () => {
    const form = page.locator('.vehicle__form')
    await form.locator('input[name=year]').fill(arabic('2019'))
    await form.locator('input[name="prices.day"]').fill(`${arabic('25000')}٫${arabic('5')}`)
    // The box shows what is sent.
    expect(await form.locator('input[name="prices.day"]').inputValue()).toBe('25000.5')
    await form.getByRole('button', { name: 'Save' }).click()
    await form.locator('.notice--success').waitFor()
    const stored = await api<Vehicle>(token, 'GET', `/vehicles/${target.id}`)
    expect(stored.year).toBe(2019)
    expect(Number(stored.prices.find((entry) => entry.unit === 'day')!.price)).toBe(25000.5)
  })

  it('shows the refusal of one price of the list at the price boxes, focused and in view', async () => {
    const form = page.locator('.vehicle__form')
    await form.locator('input[name="prices.day"]').fill('99999999999999')
    const sent = await sentDuring(async () => {
      await form.getByRole('button', { name: 'Save' }).click()
      await form.locator('.form-error').waitFor()
    })
    expect(sent).toEqual([`PATCH /api/v1/vehicles/${target.id}`])
    const boxError = form.locator('.field', { has: page.locator('input[name="prices.day"]') }).locator('.field-error')
    expect(await boxError.textContent()).toBe('Too long or too large')
    expect(await form.locator('.price-rows .field-error').count()).toBe(1)
    expect(await focusedName()).toBe('prices.day')
    expect(await boxError.isVisible()).toBe(true)
  })
})

describe('an amount', () => {
  it('a refund typed in Arabic digits is stored as 40', async () => {
    const confirmed = (await api<Paged<Payment>>(token, 'GET', '/payments?status=confirmed&page=1')).data
    const chosen = confirmed.find((payment) => Number(payment.refunded) === 0 && Number(payment.amount) > 40)!
    await open(page, '/en/admin/payments')
    await Promise.all([
      page.waitForResponse((answer) => /\/payments\?/.test(answer.url()) && answer.url().includes('status=confirmed')),
      page.getByRole('button', { name: 'Confirmed' }).click(),
    ])
    const card = page.locator('.payment').filter({ has: page.locator(`a[href$="/${chosen.subject!.id}"]`) })
    await card.getByRole('button', { name: 'Record refund' }).click()
    const dialog = page.getByRole('dialog')
    await dialog.getByLabel('Amount').fill(arabic('40'))
    await dialog.getByLabel('Reason').fill('Part of the load was not carried')
    await dialog.getByRole('button', { name: 'Record refund' }).click()
    await dialog.waitFor({ state: 'detached' })
    const after = (await api<Paged<Payment>>(token, 'GET', '/payments?status=confirmed&page=1')).data
    expect(Number(after.find((payment) => payment.id === chosen.id)!.refunded)).toBe(40)
  })
})

describe('a two-step code', () => {
  it('typed in Arabic digits signs in', async () => {
    const { page: own } = await freshPage(bench.browser)
    try {
      await signInAs(own, demo.admin2fa)
      const code = own.getByLabel('6-digit code')
      await code.waitFor()
      await code.fill(arabic(totp(bench.server.twoStepKey)))
      await own.getByRole('button', { name: 'Sign in' }).click()
      await own.waitForURL(/#\/en\/admin$/)
    } finally {
      await own.context().close()
    }
  })
})

describe('the console checks before it sends', () => {
  it('an empty required field of the Arabic quote form: the catalogue text at the field, nothing sent', async () => {
    await open(page, '/ar/admin/quotes/new')
    const form = page.locator('.quote-form')
    await form.locator('select[name=delivery_city_id] option:nth-child(2)').waitFor({ state: 'attached' })
    const sent = await sentDuring(async () => {
      await form.locator('button[type=submit]').click()
      await form.locator('.form-error').waitFor()
    })
    expect(sent).toEqual([])
    expect(await form.locator('.form-error').textContent()).toBe(arabicTexts.errors.checkFields)
    const nameError = form.locator('.field', { has: page.locator('input[name="items.0.name"]') }).locator('.field-error')
    expect(await nameError.textContent()).toBe(arabicTexts.errors.fields.required)
    // The first faulty field has the focus; the browser's own bubble never shows, as the form is not its to check.
    expect(await form.evaluate((element: HTMLFormElement) => element.noValidate)).toBe(true)
    expect(await focusedName()).not.toBe('')
  })
})

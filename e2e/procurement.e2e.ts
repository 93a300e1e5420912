// Procurement against the real server: staff raise a quote request, send it to
// the suppliers of one category, the suppliers answer through the API, the
// comparison marks the cheapest per currency and one supplier is awarded; a
// request closed without award; a catalogue edited and a product added with a
// reduced picture, then removed.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { apiSignIn } from './harness'
import { open, seriousFindings, useAdminPage } from './frame-helpers'
import { api, pictureSize, pngPhoto, storedFile, type Paged } from './orders-helpers'

interface Entry {
  id: string
  supplier_id: string
  company_name: string
  category: string
}
interface SupplierQuote {
  id: string
  supplier: { id: string; name: string }
  status: string
  total: number | string | null
  currency: string
}
interface Request {
  id: string
  status: string
  items: { id: string; name: string; quantity: number | string }[]
}

const bench = useAdminPage()
let page: Page
let errors: string[]
let token: string
let requestId = ''

beforeAll(() => {
  ;({ page, errors, token } = bench)
})

const chip = () => page.locator('.quote__head .chip').first()
const items = () => page.locator('.quote-item')

async function confirmDialog(question: string) {
  const dialog = page.getByRole('alertdialog')
  await dialog.waitFor()
  expect(await dialog.textContent()).toContain(question)
  await dialog.getByRole('button', { name: 'Confirm' }).click()
}

/** The supplier accounts' e-mails by user id, to sign in as them. */
async function supplierEmails(): Promise<Map<string, string>> {
  const users = await api<Paged<{ id: string; email: string }>>(token, 'GET', '/users?role=supplier&per_page=100')
  return new Map(users.data.map((user) => [user.id, user.email]))
}

describe('quote request', () => {
  it('is raised with three items, an item error first shown at its own fields', async () => {
    await open(page, '/en/admin/quotes')
    await page.locator('.quote-row, .card-list__none').first().waitFor()
    expect(await seriousFindings(page)).toEqual([])
    await page.getByRole('link', { name: 'Request a quote' }).click()
    await page.waitForURL(/#\/en\/admin\/quotes\/new$/)

    const city = page.getByLabel('Delivery city')
    await city.locator('option:not([disabled])').first().waitFor({ state: 'attached' })
    await city.selectOption({ index: 1 })
    const client = page.getByLabel('Client organization')
    await client.locator('option').nth(1).waitFor({ state: 'attached' })
    await client.selectOption({ index: 1 })

    await page.getByRole('button', { name: 'Add item' }).click()
    await page.getByRole('button', { name: 'Add item' }).click()
    const rows = [
      ['White rice', '40', 'kg'],
      ['Cooking oil', '12', 'carton'],
      // More than the platform takes: refused for this item alone.
      ['Sugar', '20000000', 'bundle'],
    ]
    for (const [index, [name, quantity, unit]] of rows.entries()) {
      const row = items().nth(index)
      await row.getByLabel('Item').fill(name!)
      await row.getByLabel('Quantity').fill(quantity!)
      await row.getByLabel('Unit').selectOption(unit!)
    }
    await page.getByLabel('Notes (optional)').fill('Deliver to the warehouse gate.')
    await page.getByRole('button', { name: 'Send', exact: true }).click()

    const error = items().nth(2).locator('.quote-item__quantity .field-error')
    await error.waitFor()
    expect(await error.textContent()).not.toBe('')
    expect(await items().nth(0).locator('.field-error').count()).toBe(0)
    expect(await items().nth(1).locator('.field-error').count()).toBe(0)
    expect(await items().nth(2).getByLabel('Item').inputValue()).toBe('Sugar')
    expect(await seriousFindings(page)).toEqual([])

    await items().nth(2).getByLabel('Quantity').fill('25')
    await page.getByRole('button', { name: 'Send', exact: true }).click()
    await page.waitForURL(/#\/en\/admin\/quotes\/\w{26}$/)
    requestId = page.url().split('/').pop()!
    await page.locator('.quote h1').waitFor()
    expect(await chip().textContent()).toBe('Sent')
    expect(await page.locator('.quote__items li').allTextContents()).toEqual([
      'White rice — 40 Kg',
      'Cooking oil — 12 Carton',
      'Sugar — 25 Bundle',
    ])
  })

  it('is sent to the suppliers of one category, who answer; the cheapest per currency is marked; one is awarded', async () => {
    expect(requestId).not.toBe('')
    // The category with the most suppliers among the first 100 of the directory.
    const directory = await api<Paged<Entry>>(token, 'GET', '/public/suppliers?per_page=100')
    const counts = new Map<string, number>()
    for (const entry of directory.data) counts.set(entry.category, (counts.get(entry.category) ?? 0) + 1)
    const [category, count] = [...counts].sort((a, b) => b[1] - a[1])[0]!
    expect(count).toBeGreaterThan(1)

    await page.locator('.invite select').selectOption(category)
    const offered = page.locator('.invite__choice')
    await expect.poll(() => offered.count()).toBe(count)
    for (let index = 0; index < count; index++) await offered.nth(index).locator('input').check()
    const send = page.locator('.invite button[type=submit]')
    expect((await send.textContent())!.replace(/\s+/g, ' ').trim()).toBe(`Send to suppliers (${count})`)
    await send.click()
    await expect.poll(() => chip().textContent()).toBe('Collecting quotes')
    await expect.poll(() => page.locator('.compare-quote').count()).toBe(count)
    expect(await page.locator('.compare-quote .chip').allTextContents()).toEqual(Array(count).fill('No answer yet'))
    // Those asked are not offered again.
    await expect.poll(() => offered.count()).toBe(0)

    // Each supplier prices every item through the API, signed in as itself: two in SDG, the
    // second cheaper, then two in USD, then one in SDG tying with the cheapest SDG answer.
    const request = await api<Request>(token, 'GET', `/quote-requests/${requestId}`)
    const quotes = await api<SupplierQuote[]>(token, 'GET', `/quote-requests/${requestId}/quotes`)
    const emails = await supplierEmails()
    const answers = [
      ['SDG', 100],
      ['SDG', 90],
      ['USD', 100],
      ['USD', 80],
      ['SDG', 90],
    ] as const
    const plan = quotes.map((quote, index) => {
      const [currency, price] = answers[index % answers.length]!
      return { quote, currency, price }
    })
    for (const { quote, currency, price } of plan) {
      const supplier = await apiSignIn(emails.get(quote.supplier.id)!)
      await api(supplier.access_token, 'PUT', `/quote-requests/${requestId}/my-quote`, {
        currency,
        note: `Prices from ${quote.supplier.name}`,
        lines: request.items.map((item) => ({ item_id: item.id, unit_price: price })),
      })
    }
    const answered = await api<SupplierQuote[]>(token, 'GET', `/quote-requests/${requestId}/quotes`)
    const cheapest = new Map<string, SupplierQuote>()
    for (const quote of answered) {
      const held = cheapest.get(quote.currency)
      if (!held || Number(quote.total) < Number(held.total)) cheapest.set(quote.currency, quote)
    }

    await page.reload()
    await page.locator('.compare-quote__total').first().waitFor()
    await expect.poll(() => page.locator('.compare-quote__total').count()).toBe(count)
    const marked = await page.locator('.compare-quote:has(.compare-quote__total--cheapest) .compare-quote__who strong').allTextContents()
    expect(marked.sort()).toEqual([...cheapest.values()].map((quote) => quote.supplier.name).sort())
    expect(await page.locator('.compare-quote table').count()).toBe(count)
    expect(await seriousFindings(page)).toEqual([])

    const chosen = answered[answered.length - 1]!
    await page.locator(`[data-quote="${chosen.id}"]`).getByRole('button', { name: 'Award' }).click()
    await confirmDialog(`Award this request to ${chosen.supplier.name}?`)
    await expect.poll(() => chip().textContent()).toBe('Awarded')
    expect(await page.locator('.invite').count()).toBe(0)
    expect(await page.getByRole('button', { name: 'Award' }).count()).toBe(0)
    const after = await api<SupplierQuote[]>(token, 'GET', `/quote-requests/${requestId}/quotes`)
    expect(after.map((quote) => [quote.id, quote.status])).toEqual(
      after.map((quote) => [quote.id, quote.id === chosen.id ? 'awarded' : 'not_awarded']),
    )
  })

  it('marks the cheapest of each currency apart, the first on a tie, on a request answered in both', async () => {
    const openRequests = await api<Paged<{ id: string }>>(token, 'GET', '/quote-requests?page=1&status=open')
    let mixed: SupplierQuote[] = []
    let mixedId = ''
    for (const row of openRequests.data) {
      const quotes = await api<SupplierQuote[]>(token, 'GET', `/quote-requests/${row.id}/quotes`)
      if (new Set(quotes.filter((quote) => quote.total !== null).map((quote) => quote.currency)).size === 2) {
        ;[mixed, mixedId] = [quotes, row.id]
        break
      }
    }
    expect(mixedId).not.toBe('')
    const expected = (['SDG', 'USD'] as const).map((currency) => {
      const priced = mixed.filter((quote) => quote.currency === currency && quote.total !== null)
      return priced.reduce((best, quote) => (Number(quote.total) < Number(best.total) ? quote : best)).id
    })
    await open(page, `/en/admin/quotes/${mixedId}`)
    await page.locator('.compare-quote').first().waitFor()
    const marked = await page.locator('.compare-quote:has(.compare-quote__total--cheapest)').evaluateAll((cards) =>
      cards.map((card) => card.getAttribute('data-quote')),
    )
    expect(marked.sort()).toEqual(expected.sort())
  })

  it('is closed without award after the question', async () => {
    const organizations = await api<Paged<{ id: string }>>(token, 'GET', '/users?role=organization&status=active&per_page=1')
    const states = await api<{ cities: { id: string }[] }[]>(token, 'GET', '/reference/states')
    const { id } = await api<{ id: string }>(token, 'POST', '/quote-requests', {
      items: [{ name: 'Cement', quantity: 50, unit: 'bundle' }],
      delivery_city_id: states[0]!.cities[0]!.id,
      organization_id: organizations.data[0]!.id,
    })
    await open(page, `/en/admin/quotes/${id}`)
    await page.locator('.quote h1').waitFor()
    await page.getByRole('button', { name: 'Close without award' }).click()
    await confirmDialog('Close this request?')
    await expect.poll(() => chip().textContent()).toBe('Closed')
    expect(await page.getByRole('button', { name: 'Close without award' }).count()).toBe(0)
    expect((await api<Request>(token, 'GET', `/quote-requests/${id}`)).status).toBe('closed')
  })
})

describe('supplier catalogue', () => {
  it("has its title edited, and a product added with a reduced picture, then removed", async () => {
    await open(page, '/en/admin/quotes')
    await page.getByRole('link', { name: 'Supplier catalogs' }).click()
    await page.waitForURL(/#\/en\/admin\/catalogs$/)
    await page.locator('.supplier-card').first().waitFor()
    expect(await seriousFindings(page)).toEqual([])
    const href = await page.locator('.supplier-card').first().getAttribute('href')
    const catalogId = href!.split('/').pop()!
    await page.locator('.supplier-card').first().click()
    await page.locator('.catalog h1').waitFor()

    await page.getByLabel('Catalog title').fill('Grains, oil and sugar')
    await page.locator('.catalog__about').getByRole('button', { name: 'Save' }).click()
    await page.locator('.catalog__about .notice--success').waitFor()
    const catalogs = await api<Paged<{ id: string; title: string }>>(token, 'GET', '/catalogs?per_page=100')
    expect(catalogs.data.find((entry) => entry.id === catalogId)!.title).toBe('Grains, oil and sugar')

    const form = page.locator('.catalog__product-form')
    await form.getByLabel('Product name').fill('Sorghum, 50 kg sack')
    await form.getByLabel('Unit').selectOption('package')
    await form.getByLabel('Description (optional)').fill('Clean, dried, from Gedaref.')
    await form.getByLabel('Picture (optional)').setInputFiles({
      name: 'sorghum.png',
      mimeType: 'image/png',
      buffer: pngPhoto(3200, 2400),
    })
    await form.getByRole('button', { name: 'Save' }).click()
    const card = page.locator('.product-card', { hasText: 'Sorghum, 50 kg sack' })
    await card.waitFor()
    await card.locator('img').waitFor()
    expect(await form.getByLabel('Product name').inputValue()).toBe('')
    expect(await seriousFindings(page)).toEqual([])

    const products = await api<Paged<{ id: string; name: string; image_file_id: string }>>(
      token,
      'GET',
      `/products?catalog_id=${catalogId}&page=1`,
    )
    const added = products.data.find((product) => product.name === 'Sorghum, 50 kg sack')!
    expect(pictureSize(await storedFile(token, added.image_file_id))).toEqual({ type: 'jpeg', width: 1600, height: 1200 })

    await card.getByRole('button', { name: 'Remove' }).click()
    await confirmDialog('Remove this product?')
    await expect.poll(() => card.count()).toBe(0)
    await expect(api(token, 'PATCH', `/products/${added.id}`, { name: 'x', unit: 'unit' })).rejects.toThrow(/404/)
  })

  it('raised no script or policy error', () => {
    expect(errors).toEqual([])
  })
})

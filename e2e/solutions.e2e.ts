// A solution against the real server, from sent to completed: staff enter it
// for an organization, price it with a supplier quote request asked through
// the quote form, send an offer and record the client's acceptance; the
// organization pays and staff confirm the receipt; the work starts, a
// shipment is added through the order form, completing is refused while it is
// under way, the demo driver delivers it and the solution is completed.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { apiSignIn, demo } from './harness'
import { open, seriousFindings, useAdminPage } from './frame-helpers'
import { offlineMap } from './orders-helpers'
import { organizationId, uploadReceipt } from './rentals-helpers'
import { driverDelivers, solutionOf } from './solutions-helpers'

let page: Page
let errors: string[]
let escaped: string[]
let token: string
let solutionId = ''

const bench = useAdminPage({
  beforeSignIn: async ({ page }) => {
    escaped = await offlineMap(page.context())
  },
})

beforeAll(() => {
  ;({ page, errors, token } = bench)
})

const chip = () => page.locator('.solution__head .chip')
const detailAddress = () => new RegExp(`#/en/admin/solutions/${solutionId}$`)

/** The detail anew, by way of the list: the same address would not load it again. */
async function reopen() {
  await open(page, '/en/admin/solutions')
  await page.locator('.solution-row, .card-list__none').first().waitFor()
  await open(page, `/en/admin/solutions/${solutionId}`)
  await page.locator('.solution h1').waitFor()
}

async function confirmDialog(question: string) {
  const dialog = page.getByRole('alertdialog')
  await dialog.waitFor()
  expect(await dialog.textContent()).toContain(question)
  await dialog.getByRole('button', { name: 'Confirm' }).click()
  await dialog.waitFor({ state: 'detached' })
}

describe('a solution from sent to completed', () => {
  it('is entered by staff for an organization from the list', async () => {
    await open(page, '/en/admin/solutions')
    await page.locator('.solution-row').first().waitFor()
    expect(await seriousFindings(page)).toEqual([])
    await page.getByRole('link', { name: 'Request a solution' }).click()
    await page.waitForURL(/#\/en\/admin\/solutions\/new$/)

    const client = page.getByLabel('Client organization')
    const orgId = await organizationId(token, demo.organization)
    await client.locator(`option[value="${orgId}"]`).waitFor({ state: 'attached' })
    await client.selectOption(orgId)
    const city = page.getByLabel('Destination city')
    await city.locator('option:not([disabled])').first().waitFor({ state: 'attached' })
    await city.selectOption({ index: 1 })
    await page.getByLabel('What do you need?').fill('Cement, 400 bags\nSteel bars, 2 tonnes')
    expect(await seriousFindings(page)).toEqual([])

    await page.getByRole('button', { name: 'Send request' }).click()
    await page.waitForURL(/#\/en\/admin\/solutions\/\w{26}$/)
    solutionId = page.url().split('/').pop()!
    await page.locator('.solution h1').waitFor()
    expect(await chip().textContent()).toBe('Sent')
    expect(await page.locator('.solution__description').textContent()).toBe('Cement, 400 bags\nSteel bars, 2 tonnes')
    expect(await seriousFindings(page)).toEqual([])
  })

  it('is priced, with one supplier quote request asked through the quote form', async () => {
    expect(solutionId).not.toBe('')
    await page.getByRole('button', { name: 'Start pricing' }).click()
    await expect.poll(() => chip().textContent()).toBe('Being priced')

    await page.getByRole('link', { name: 'Ask suppliers for prices' }).click()
    await page.waitForURL(new RegExp(`#/en/admin/quotes/new\\?solution=${solutionId}$`))
    expect(await page.getByLabel('Client organization').count()).toBe(0)
    const item = page.locator('.quote-item').first()
    await item.getByLabel('Item').fill('Cement')
    await item.getByLabel('Quantity').fill('400')
    const city = page.getByLabel('Delivery city')
    await city.locator('option:not([disabled])').first().waitFor({ state: 'attached' })
    await city.selectOption({ index: 1 })
    await page.getByRole('button', { name: 'Send', exact: true }).click()

    await page.waitForURL(detailAddress())
    const quotes = page.locator('.solution__quotes')
    await quotes.locator('li').first().waitFor()
    expect(await quotes.locator('li').count()).toBe(1)
    expect(await quotes.locator('li .chip').textContent()).toBe('Sent')
    const record = await solutionOf(token, solutionId)
    expect(record.quote_requests).toHaveLength(1)
    expect(await quotes.locator('li a').getAttribute('href')).toContain(`/quotes/${record.quote_requests![0]!.id}`)
  })

  it('gets an offer, which the client accepts by phone', async () => {
    const form = page.locator('.solution__offer-form')
    await form.getByLabel('Price').fill('1500.50')
    await form.getByLabel('Note (optional)').fill('Delivery to the site included.')
    await form.getByRole('button', { name: 'Send offer' }).click()
    await expect.poll(() => chip().textContent()).toBe('Offer ready')
    expect(await page.locator('.solution__amount').textContent()).toBe('1,500.5 SDG')
    expect(await form.locator('h2').textContent()).toBe('Change offer')
    expect(await form.getByLabel('Price').inputValue()).toBe('1500.5')
    expect(await page.locator('.solution__offer').textContent()).toContain('Record the answer the client gave by phone')

    await page.getByRole('button', { name: 'Accept offer' }).click()
    await confirmDialog('Accept the offer of 1,500.5 SDG?')
    await expect.poll(() => chip().textContent()).toBe('Offer accepted')
    await page.locator('.payment-box').waitFor()
    expect(await page.getByRole('button', { name: 'Accept offer' }).count()).toBe(0)
    const record = await solutionOf(token, solutionId)
    expect(Number(record.offer_amount)).toBe(1500.5)
  })

  it("is paid: the organization's receipt is confirmed by staff", async () => {
    const { charge } = await solutionOf(token, solutionId)
    expect(charge).toBeTruthy()
    const client = await apiSignIn(demo.organization)
    await uploadReceipt(client.access_token, charge!.id)

    await open(page, '/en/admin/payments')
    const card = page.locator('.payment').filter({ has: page.locator(`a[href$="/${solutionId}"]`) })
    await card.waitFor()
    await card.getByRole('button', { name: 'Confirm' }).click()
    const dialog = page.getByRole('dialog')
    await dialog.getByText('Did the money reach the bank account?').waitFor()
    await dialog.getByRole('button', { name: 'Confirm' }).click()
    await card.waitFor({ state: 'detached' })

    await open(page, `/en/admin/solutions/${solutionId}`)
    await page.locator('.solution h1').waitFor()
    expect(await chip().textContent()).toBe('Payment confirmed')
  })

  it('is started, and a shipment added through the order form is listed under it', async () => {
    await page.getByRole('button', { name: 'Start the work' }).click()
    await expect.poll(() => chip().textContent()).toBe('In progress')

    await page.getByRole('link', { name: 'Add shipment' }).click()
    await page.waitForURL(new RegExp(`#/en/admin/orders/new\\?solution=${solutionId}$`))
    await page.getByText('This shipment is covered by the solution payment.').waitFor()
    const map = page.locator('.picker__map')
    await map.locator('.leaflet-tile-loaded').first().waitFor()
    const box = (await map.boundingBox())!
    await page.mouse.click(box.x + box.width * 0.35, box.y + box.height * 0.4)
    await page.mouse.click(box.x + box.width * 0.65, box.y + box.height * 0.6)
    expect(await page.locator('.picker__set').count()).toBe(2)
    await page.getByLabel('Weight (kg)').fill('50')
    // The demo driver's category.
    await page.getByLabel('Vehicle type').selectOption('car')
    await page.getByLabel('Recipient name').fill('Site office')
    await page.getByLabel('Recipient phone').fill('0912345678')
    await page.getByRole('button', { name: 'Send request' }).click()

    await page.waitForURL(detailAddress())
    const shipments = page.locator('.solution__shipments')
    await shipments.locator('li').first().waitFor()
    expect(await shipments.locator('li').count()).toBe(1)
    expect(await shipments.locator('li .chip').textContent()).toBe('Looking for a driver')
    expect(await seriousFindings(page)).toEqual([])
  })

  it('cannot be completed while its shipment is under way, and says why', async () => {
    const [shipment] = (await solutionOf(token, solutionId)).delivery_orders
    await page.getByRole('button', { name: 'Mark completed' }).click()
    const refusal = page.locator('.solution__head + .form-error')
    await refusal.waitFor()
    expect(await refusal.textContent()).toContain(`${shipment!.number}`)
    expect(await chip().textContent()).toBe('In progress')
    expect((await solutionOf(token, solutionId)).status).toBe('in_progress')
  })

  it('is completed once the driver delivered the shipment', async () => {
    const [shipment] = (await solutionOf(token, solutionId)).delivery_orders
    await driverDelivers(shipment!.id)
    await reopen()
    expect(await page.locator('.solution__shipments li .chip').textContent()).toBe('Delivered')

    await page.getByRole('button', { name: 'Mark completed' }).click()
    await expect.poll(() => chip().textContent()).toBe('Completed')
    expect(await page.locator('.solution .form-error').count()).toBe(0)
    // The payment box keeps its receipts; the request itself offers nothing more.
    expect(await page.locator('.solution > section button, .solution > form, .solution a.button').count()).toBe(0)
    expect(await page.locator('.history li').allTextContents()).toEqual([
      expect.stringMatching(/— Sent$/),
      expect.stringMatching(/— Being priced$/),
      expect.stringMatching(/— Offer ready$/),
      expect.stringMatching(/— Offer accepted$/),
      expect.stringMatching(/— Payment confirmed$/),
      expect.stringMatching(/— In progress$/),
      expect.stringMatching(/— Completed$/),
    ])
  })

  it('sent nothing past the machine and raised no script or policy error', () => {
    expect(escaped).toEqual([])
    expect(errors).toEqual([])
  })
})

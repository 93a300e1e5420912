// Fleet requests against the real server: staff enter a request for an
// organization, search, offer two vehicles and record the client's approval;
// the first period is paid through its payment box and confirmed on the
// payments screen. An offer whose vehicle was booked meanwhile is refused on
// approval, and nothing is booked.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { apiSignIn, demo } from './harness'
import { open, seriousFindings, useAdminPage } from './frame-helpers'
import { api, pngPhoto } from './orders-helpers'
import { organizationId } from './rentals-helpers'
import { fleetRequest, khartoumDate, type FleetRequest, type FreeVehicle } from './fleet-helpers'

const bench = useAdminPage()
let page: Page
let errors: string[]
let token: string

beforeAll(() => {
  ;({ page, errors, token } = bench)
})

const chip = () => page.locator('.fleet__head .chip')
const money = (amount: number, currency: string) => `${new Intl.NumberFormat('en-US').format(amount)} ${currency}`
const dateText = (date: string) => date.split('-').reverse().join('/')

async function openRequest(id: string) {
  await open(page, `/en/admin/fleet/${id}`)
  await page.locator('.fleet h1').waitFor()
}

/** Ticks the vehicle with the plate in the open editor and prices it by the day. */
async function pick(plate: string, price: string) {
  const line = page.locator('.offer-line').filter({ hasText: plate })
  await line.getByRole('checkbox').check()
  await line.getByRole('textbox', { name: 'Price' }).fill(price)
  expect(await line.getByRole('combobox', { name: 'Price per' }).inputValue()).toBe('day')
}

describe('a fleet request entered by staff, from new to its first period paid', () => {
  // Sixty days out the demo leaves two Hilux free; a week of use.
  const start = khartoumDate(70)
  const end = khartoumDate(76)
  let request: FleetRequest
  let plates: string[]

  it('staff enter the request for the organization and land on its detail', async () => {
    await open(page, '/en/admin/fleet')
    await page.locator('.fleet-row').first().waitFor()
    expect(await seriousFindings(page)).toEqual([])
    await page.getByRole('link', { name: 'Request a fleet' }).click()
    const form = page.locator('form.fleet-form')
    await form.waitFor()
    await form.locator('select[name=organization_id] option').first().waitFor({ state: 'attached' })
    expect(await seriousFindings(page)).toEqual([])

    await form.getByLabel('Client organization').selectOption(await organizationId(token, demo.organization))
    await form.getByLabel('Vehicle type').selectOption('pickup')
    await form.getByLabel('Number of vehicles').fill('2')
    await form.getByLabel('Start date').fill(dateText(start))
    // An end before the start is refused by the date box: nothing is sent.
    await form.getByLabel('End date').fill(dateText(khartoumDate(69)))
    let sent = 0
    page.on('request', (made) => {
      if (made.method() === 'POST' && made.url().endsWith('/fleet-requests')) sent++
    })
    await form.getByLabel('Location').fill('Port Sudan, the harbour gate')
    await form.getByRole('button', { name: 'Send request' }).click()
    expect(await form.getByLabel('End date').evaluate((box: HTMLInputElement) => box.validationMessage)).toBe('too_small')
    expect(sent).toBe(0)

    await form.getByLabel('End date').fill(dateText(end))
    await form.getByLabel('Other requirements (optional)').fill('Drivers who know the port.\nFuel included.')
    await form.getByLabel('Attachment, such as your terms (optional)').setInputFiles({
      name: 'terms.png',
      mimeType: 'image/png',
      buffer: pngPhoto(64, 48),
    })
    await form.getByRole('button', { name: 'Send request' }).click()
    await page.waitForURL(/#\/en\/admin\/fleet\/[0-9A-Za-z]{26}$/)
    request = await fleetRequest(token, page.url().split('/').at(-1)!)
    expect(request.status).toBe('pending')
    await chip().filter({ hasText: 'New' }).waitFor()
    expect(await page.locator('.fleet__request p').allTextContents()).toEqual([
      '2 × Pickup',
      `${dateText(start)} — ${dateText(end)}`,
      'Port Sudan, the harbour gate',
      expect.stringContaining('Client organization: '),
      'Drivers who know the port.\nFuel included.',
    ])
    await page.getByRole('button', { name: 'View attachment' }).waitFor()
  })

  it('start searching, choose two vehicles, send the offer', async () => {
    await page.getByRole('button', { name: 'Start searching' }).click()
    await chip().filter({ hasText: 'Searching' }).waitFor()
    await page.getByRole('button', { name: 'Choose vehicles' }).click()
    const editor = page.locator('.offer-editor')
    await editor.waitFor()
    expect(await editor.getByLabel('Currency').inputValue()).toBe('SDG')
    const free = await api<FreeVehicle[]>(token, 'GET', `/fleet-requests/${request.id}/vehicles`)
    plates = free.slice(0, 2).map((vehicle) => vehicle.plate!)
    expect(plates).toHaveLength(2)
    const send = editor.locator('.offer-editor__send')
    expect([(await send.textContent())?.trim(), await send.isDisabled()]).toEqual(['Send offer (0/2)', true])
    await pick(plates[0]!, '35000')
    await pick(plates[1]!, '42000.5')
    expect((await send.textContent())?.trim()).toBe('Send offer (2/2)')
    expect(await seriousFindings(page)).toEqual([])
    await send.click()
    await editor.waitFor({ state: 'detached' })
    await chip().filter({ hasText: 'Offer ready' }).waitFor()

    // A week of use by the day: 7 × (35,000 + 42,000.5).
    const total = 7 * (35000 + 42000.5)
    await page.locator('.fleet__total').filter({ hasText: `Contract total: ${money(total, 'SDG')}` }).waitFor()
    expect(await page.locator('.fleet-match').count()).toBe(2)
    await page.getByText('Record the answer the client gave by phone').waitFor()
    expect(await page.getByRole('button', { name: 'Change offer' }).count()).toBe(1)
  })

  it('approving asks with the total and books the vehicles; the periods follow', async () => {
    await page.getByRole('button', { name: 'Approve offer' }).click()
    const dialog = page.getByRole('alertdialog')
    await dialog.getByText(`Approve the offer of ${money(7 * 77000.5, 'SDG')}?`, { exact: false }).waitFor()
    await dialog.getByRole('button', { name: 'Confirm' }).click()
    await chip().filter({ hasText: 'Approved' }).waitFor()

    const bookings = page.locator('.fleet-booking')
    await expect.poll(() => bookings.count()).toBe(2)
    for (const plate of plates) await bookings.filter({ hasText: plate }).filter({ hasText: 'Confirmed' }).waitFor()
    expect(await page.locator('.fleet__search').count()).toBe(0)
    expect(await page.getByRole('button', { name: 'Approve offer' }).count()).toBe(0)

    request = await fleetRequest(token, request.id)
    expect(request.rentals?.map((booking) => booking.plate)).toEqual(plates)
    const box = page.locator('.payment-box').first()
    await box.getByRole('heading', { name: `${dateText(start)} — ${dateText(end)}` }).waitFor()
    await box.getByText('Upload the receipt before', { exact: false }).waitFor()
    expect(await seriousFindings(page)).toEqual([])
  })

  it('the first period is paid: a receipt uploaded in its box, confirmed on the payments screen', async () => {
    const box = page.locator('.payment-box').first()
    await box.locator('input[type=file]').setInputFiles({ name: 'receipt.png', mimeType: 'image/png', buffer: pngPhoto(64, 48) })
    await box.getByRole('button', { name: 'Upload receipt' }).click()
    await box.locator('form').waitFor({ state: 'detached' })
    await box.locator('.charge-chip').filter({ hasText: 'Processing' }).or(box.locator('.payment-box__receipts li')).first().waitFor()

    await open(page, '/en/admin/payments')
    const card = page.locator('.payment').filter({ has: page.locator('a', { hasText: `#${request.number}` }) }).filter({ hasText: 'Fleet contract' })
    await card.getByRole('button', { name: 'Confirm' }).click()
    const dialog = page.getByRole('dialog')
    await dialog.getByRole('button', { name: 'Confirm' }).click()
    await dialog.waitFor({ state: 'detached' })
    await card.waitFor({ state: 'detached' })

    await openRequest(request.id)
    await page.locator('.payment-box').first().locator('.charge-chip').filter({ hasText: 'Paid' }).waitFor()
    expect((await fleetRequest(token, request.id)).charges![0]!.status).toBe('paid')
    expect(errors).toEqual([])
  })
})

describe('an offer whose vehicle was booked meanwhile', () => {
  it('is refused on approval with the plate named, and nothing is booked', async () => {
    const start = khartoumDate(120)
    const clientId = await organizationId(token, demo.organization)
    const { id } = await api<{ id: string }>(token, 'POST', '/fleet-requests', {
      vehicle_type: 'pickup',
      vehicle_count: 1,
      start_date: start,
      end_date: khartoumDate(129),
      location: 'Kassala',
      with_driver: false,
      organization_id: clientId,
    })
    await api(token, 'POST', `/fleet-requests/${id}/status`, { to: 'processing' })
    const [vehicle] = await api<FreeVehicle[]>(token, 'GET', `/fleet-requests/${id}/vehicles`)
    await api(token, 'POST', `/fleet-requests/${id}/matches`, {
      currency: 'USD',
      matches: [{ vehicle_id: vehicle!.id, unit: 'day', price: 90 }],
    })
    await openRequest(id)
    await chip().filter({ hasText: 'Offer ready' }).waitFor()

    // Another organization books the vehicle for part of the contract while the offer waits.
    const other = (await apiSignIn(demo.company)).access_token
    await api(other, 'POST', '/rentals', { vehicle_id: vehicle!.id, unit: 'day', start_at: khartoumDate(125), duration: 2, with_driver: false })

    await page.getByRole('button', { name: 'Approve offer' }).click()
    const dialog = page.getByRole('alertdialog')
    await dialog.getByRole('button', { name: 'Confirm' }).click()
    const error = page.locator('.fleet__error')
    await error.waitFor()
    expect(await error.textContent()).toContain(vehicle!.plate!)
    await chip().filter({ hasText: 'Offer ready' }).waitFor()
    expect(await page.locator('.fleet-booking').count()).toBe(0)
    expect(await page.locator('.payment-box').count()).toBe(0)

    const after = await fleetRequest(token, id)
    expect([after.status, after.rentals ?? [], after.charges ?? []]).toEqual(['found', [], []])
    expect(errors).toEqual([])
  })
})

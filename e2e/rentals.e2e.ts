// Bookings against the real server: staff book a partner's vehicle with a
// driver for an organization on the vehicle page, the client's receipt is
// confirmed on the payments screen, the vehicle is handed over and returned,
// and the owner's earning waits on the earnings screen; a booking left unpaid
// past its deadline is cancelled by the platform.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { API, apiSignIn, demo } from './harness'
import { open, seriousFindings, useAdminPage } from './frame-helpers'
import { api } from './orders-helpers'
import { bookableVehicle, freeStart, organizationId, uploadReceipt, type Bookable } from './rentals-helpers'

interface Booking {
  id: string
  number: number
  status: string
  total: number | string
  net?: number | string | null
  charge?: { id: string; due_at: string } | null
  history: { status: string; reason?: string | null }[]
}

const bench = useAdminPage({ server: { args: ['--test-clock'] } })
let page: Page
let errors: string[]
let token: string
let clientToken: string
let vehicle: Bookable
let clientId: string

beforeAll(async () => {
  ;({ page, errors, token } = bench)
  clientToken = (await apiSignIn(demo.organization)).access_token
  vehicle = await bookableVehicle(token)
  clientId = await organizationId(token, demo.organization)
})

const chip = () => page.locator('.rental__head .chip')
const khartoumTime = (point: string) =>
  new Intl.DateTimeFormat('en-GB', {
    year: 'numeric',
    month: 'numeric',
    day: 'numeric',
    hour: 'numeric',
    minute: 'numeric',
    second: 'numeric',
    timeZone: 'Africa/Khartoum',
  }).format(Date.parse(point))

async function openBooking(id: string) {
  await open(page, `/en/admin/rentals/${id}`)
  await page.locator('.rental h1').waitFor()
}

describe('a booking from the vehicle page to the owner’s earning', () => {
  let booking: Booking

  it('staff book three days with a driver for the organization; the preview and the new booking agree', async () => {
    const start = await freeStart(token, vehicle.id)
    await open(page, `/en/vehicles/${vehicle.id}`)
    const form = page.locator('form.booking-form')
    await form.waitFor()
    expect(await seriousFindings(page)).toEqual([])

    await form.locator('select[name=organization_id]').selectOption(clientId)
    expect(await form.locator('select[name=unit]').inputValue()).toBe('day')
    await form.locator('input[name=start_at]').fill(start.split('-').reverse().join('/'))
    await form.getByLabel('Duration (Day)').fill('3')
    await form.getByLabel('With driver').check()
    const expected = (vehicle.day + vehicle.driver) * 3
    await expect.poll(() => form.locator('.booking-form__preview').textContent()).toBe(
      `${new Intl.NumberFormat('en-US').format(expected)} SDG`,
    )
    await form.getByRole('button', { name: 'Request booking' }).click()
    await page.waitForURL(/#\/en\/admin\/rentals\/[0-9A-Za-z]{26}$/)
    const id = page.url().split('/').at(-1)!
    booking = await api<Booking>(token, 'GET', `/rentals/${id}`)
    expect(booking.status).toBe('requested')
    expect(Number(booking.total)).toBe(expected)
  })

  it('the detail shows the charge with its deadline, and the booking is on the list', async () => {
    await page.locator('.payment-box').waitFor()
    await chip().filter({ hasText: 'Waiting for payment' }).waitFor()
    await page.getByText(`Upload the receipt before ${khartoumTime(booking.charge!.due_at)}, or the booking is cancelled.`).waitFor()
    await page.locator('.booking').getByText(`Owner: ${vehicle.owner.name}`).waitFor()
    expect(await page.locator('.booking').textContent()).toContain('3 × Day · With driver')
    expect(await seriousFindings(page)).toEqual([])

    await open(page, '/en/admin/rentals')
    await page.locator('.rental-row').first().waitFor()
    await page.getByLabel('Status').selectOption('requested')
    const row = page.locator('.rental-row').filter({ hasText: `#${booking.number}` })
    await row.waitFor()
    expect(await row.getAttribute('href')).toContain(`/en/admin/rentals/${booking.id}`)
    expect(await seriousFindings(page)).toEqual([])
  })

  it('the client’s receipt is confirmed on the payments screen: the booking is confirmed', async () => {
    await uploadReceipt(clientToken, booking.charge!.id)
    await open(page, '/en/admin/payments')
    const card = page.locator('.payment').filter({ has: page.locator('a', { hasText: `#${booking.number}` }) })
    await card.getByRole('button', { name: 'Confirm' }).click()
    const dialog = page.getByRole('dialog')
    await dialog.getByRole('button', { name: 'Confirm' }).click()
    await dialog.waitFor({ state: 'detached' })
    await card.waitFor({ state: 'detached' })

    await openBooking(booking.id)
    await chip().filter({ hasText: 'Confirmed' }).waitFor()
  })

  it('hand over and return move the booking on, each offering only the next step', async () => {
    const handOver = page.getByRole('button', { name: 'Vehicle handed over' })
    const returned = page.getByRole('button', { name: 'Vehicle returned' })
    expect(await returned.count()).toBe(0)
    await handOver.click()
    await chip().filter({ hasText: 'In use' }).waitFor()
    expect(await handOver.count()).toBe(0)
    expect(await page.getByRole('button', { name: 'Cancel booking' }).count()).toBe(0)
    await returned.click()
    await chip().filter({ hasText: 'Completed' }).waitFor()
    expect(await page.locator('.rental__actions').count()).toBe(0)
    expect(await page.locator('.history li').allTextContents()).toEqual([
      expect.stringContaining('Waiting for payment'),
      expect.stringContaining('Confirmed'),
      expect.stringContaining('In use'),
      expect.stringContaining('Completed'),
    ])
  })

  it('the owner’s earning of the booking waits on the earnings screen', async () => {
    const net = Number((await api<Booking>(token, 'GET', `/rentals/${booking.id}`)).net)
    await open(page, '/en/admin/earnings')
    const card = page.locator('.balance').filter({ hasText: vehicle.owner.name }).filter({ hasText: 'SDG' })
    await card.getByRole('button', { name: 'Record payout' }).click()
    const dialog = page.getByRole('dialog')
    const earning = dialog.locator('li').filter({ hasText: `Booking #${booking.number}` })
    await earning.waitFor()
    expect(await earning.locator('.payout__net').textContent()).toBe(`${new Intl.NumberFormat('en-US').format(net)} SDG`)
    await dialog.getByRole('button', { name: 'Cancel' }).click()
    expect(errors).toEqual([])
  })
})

describe('an unpaid booking', () => {
  it('is cancelled as not paid in time once the server’s clock passes its deadline', async () => {
    const start = await freeStart(token, vehicle.id, 60)
    const { id } = await api<{ id: string }>(token, 'POST', '/rentals', {
      vehicle_id: vehicle.id,
      unit: 'day',
      start_at: start,
      duration: 2,
      with_driver: false,
      organization_id: clientId,
    })
    const made = await api<Booking>(token, 'GET', `/rentals/${id}`)
    await openBooking(id)
    await chip().filter({ hasText: 'Waiting for payment' }).waitFor()

    const seconds = Math.ceil((Date.parse(made.charge!.due_at) - Date.now()) / 1000) + 120
    const moved = await fetch(`${API}/test/clock`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ advance_seconds: seconds }),
    })
    expect(moved.ok).toBe(true)

    await open(page, '/en/admin/rentals')
    await page.locator('.rental-row').first().waitFor()
    await openBooking(id)
    await chip().filter({ hasText: 'Cancelled' }).waitFor()
    await page.locator('.history li').filter({ hasText: 'Cancelled: Not paid in time' }).waitFor()
    expect(await page.locator('.rental__actions').count()).toBe(0)
    expect(errors).toEqual([])
  })
})

// Vehicles against the real server: the list's filters, the staff review of
// demo vehicles (licence, approval with driver prices, rejection, offering),
// a vehicle created for a partner with a picture reduced before upload, and a
// save from a screen another save has overtaken.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page, Request } from 'playwright-core'
import { open, seriousFindings, useAdminPage } from './frame-helpers'
import { api, pictureSize, pngPhoto, storedFile, type Paged } from './orders-helpers'

interface Row {
  id: string
  plate: string
  approval: string
  service_status: string
}
interface Vehicle extends Row {
  type: string
  city_id: string
  version: number
  year: number | null
  driver_available: boolean
  prices: { unit: string; price: number | string; driver_price: number | string | null }[]
  photo_file_id: string
  licence_file_id: string
  rejection_reason: string | null
  owner?: { name: string; phone: string }
}

const bench = useAdminPage()
let page: Page
let errors: string[]
let token: string

beforeAll(() => {
  ;({ page, errors, token } = bench)
})

const vehicles = (query: string) => api<Paged<Row>>(token, 'GET', `/vehicles?${query}`)
const vehicle = (id: string) => api<Vehicle>(token, 'GET', `/vehicles/${id}`)
/** The demo vehicle with this plate. */
async function byPlate(plate: string): Promise<Vehicle> {
  const [row] = (await vehicles(`page=1&q=${encodeURIComponent(plate)}`)).data
  return vehicle(row!.id)
}

function nextListRequest(): Promise<string> {
  return page
    .waitForRequest((request: Request) => /\/api\/v1\/vehicles\?/.test(request.url()))
    .then((request) => new URL(request.url()).search.slice(1))
}

/** The plates shown, once the page that the last request asked for has arrived. */
async function shownPlates(): Promise<string[]> {
  await page.locator('.vehicle-row, .card-list__none').first().waitFor()
  return page.locator('.vehicle-row__plate').allTextContents()
}

async function openVehicle(id: string) {
  await open(page, `/en/admin/vehicles/${id}`)
  await expect.poll(() => page.locator('.vehicle__form input[name=plate]').inputValue()).not.toBe('')
}

const chips = () => page.locator('.vehicle__head .chip').allTextContents()

describe('vehicle list', () => {
  it('starts with the dashboard filter, filters by approval and plate from page 1, and passes the scan', async () => {
    await open(page, '/en/admin')
    await page.waitForURL(/#\/en\/admin$/)
    const first = nextListRequest()
    await open(page, '/en/admin/vehicles?approval=under_review')
    expect(await first).toBe('page=1&approval=under_review')
    const underReview = (await vehicles('page=1&approval=under_review')).data.map((row) => row.plate)
    expect(underReview.length).toBeGreaterThan(0)
    await expect.poll(shownPlates).toEqual(underReview)
    expect(await page.getByLabel('Status').inputValue()).toBe('under_review')

    const all = nextListRequest()
    await page.getByLabel('Status').selectOption('')
    expect(await all).toBe('page=1')
    await expect.poll(shownPlates).toEqual((await vehicles('page=1')).data.map((row) => row.plate))

    const search = nextListRequest()
    await page.getByRole('searchbox', { name: 'Plate number' }).fill('prt 4003')
    await page.getByRole('searchbox', { name: 'Plate number' }).press('Enter')
    expect(await search).toBe('page=1&q=prt+4003')
    await expect.poll(shownPlates).toEqual(['PRT 4003'])
    expect(await page.locator('.vehicle-row .chip').allTextContents()).toEqual(['Rejected', 'Not offered'])
    expect(await seriousFindings(page)).toEqual([])
  })
})

describe('vehicle review', () => {
  it('opens the licence, then approves with driver prices, after which the button saves them', async () => {
    const target = await byPlate('PRT 4002')
    expect(target).toMatchObject({ approval: 'under_review', driver_available: true })
    await openVehicle(target.id)
    expect(await chips()).toEqual(['Under review'])

    const popup = page.waitForEvent('popup')
    await page.getByRole('button', { name: 'View licence' }).click()
    const licence = await popup
    // The window opens empty and is sent to the file once its address arrives.
    await licence.waitForURL(new RegExp(`/api/v1/files/${target.licence_file_id}/content\\?`))
    await licence.close()

    await page.getByLabel('Driver / Day').fill('7500')
    await page.getByLabel('Driver / Month').fill('0')
    await page.getByRole('button', { name: 'Approve' }).click()
    await expect.poll(chips).toEqual(['Approved'])
    await page.getByRole('button', { name: 'Save driver prices' }).waitFor()
    expect(await page.locator('.vehicle__form .notice').textContent()).toContain('sends the vehicle back for review')
    const approved = await vehicle(target.id)
    expect(Object.fromEntries(approved.prices.map((entry) => [entry.unit, Number(entry.driver_price)]))).toEqual({
      day: 7500,
      month: 0,
    })
    expect(await seriousFindings(page)).toEqual([])
  })

  it('rejects with a reason: the reason shows and both review forms go', async () => {
    const target = await byPlate('OMD 2002')
    expect(target.approval).toBe('under_review')
    await openVehicle(target.id)
    await page.getByRole('textbox', { name: 'Reason' }).fill('The plate on the photo does not match.')
    await page.getByRole('button', { name: 'Reject' }).click()
    await expect.poll(chips).toEqual(['Rejected'])
    expect(await page.locator('.vehicle__reason').textContent()).toBe('Reason: The plate on the photo does not match.')
    expect(await page.locator('.review__form, .review__reject').count()).toBe(0)
    await page.getByRole('button', { name: 'View licence' }).waitFor()
    expect(await vehicle(target.id)).toMatchObject({
      approval: 'rejected',
      rejection_reason: 'The plate on the photo does not match.',
    })
  })

  it('stops offering and offers again; unsaved edits give way to the answer', async () => {
    const target = await byPlate('KRT 1002')
    expect(target.service_status).toBe('listed')
    await openVehicle(target.id)
    await page.getByLabel('Plate number', { exact: true }).fill('EDIT 1')
    await page.getByRole('button', { name: 'Stop offering it' }).click()
    await expect.poll(chips).toEqual(['Approved', 'Not offered'])
    expect(await page.getByLabel('Plate number', { exact: true }).inputValue()).toBe('KRT 1002')
    expect((await vehicle(target.id)).service_status).toBe('paused')

    await page.getByRole('button', { name: 'Offer it again' }).click()
    await expect.poll(chips).toEqual(['Approved'])
    await page.getByRole('button', { name: 'Stop offering it' }).waitFor()
    expect((await vehicle(target.id)).service_status).toBe('listed')
  })
})

describe('vehicle form', () => {
  async function fillNew(plate: string) {
    await open(page, '/en/admin/vehicles/new')
    await page.getByLabel('City').locator('option').first().waitFor({ state: 'attached' })
    await page.getByLabel('Vehicle type').selectOption('truck')
    await page.getByLabel('Plate number', { exact: true }).fill(plate)
    await page.getByLabel('City').selectOption({ index: 1 })
    await page.getByLabel('Year (optional)').fill('2020')
    await page.getByLabel('Day (SDG)').fill('90000')
    await page.getByLabel('A driver is available with this vehicle').check()
    await page.getByLabel('Photo of the vehicle').setInputFiles({
      name: 'truck.png',
      mimeType: 'image/png',
      buffer: pngPhoto(3200, 2400),
    })
    await page.getByLabel('Vehicle licence').setInputFiles({
      name: 'licence.png',
      mimeType: 'image/png',
      buffer: pngPhoto(400, 300),
    })
  }

  it('creates a vehicle for a partner with a reduced picture and moves to its address', async () => {
    const partners = await api<Paged<{ id: string; name: string; phone: string }>>(
      token,
      'GET',
      '/users?role=vehicle_partner&status=active&per_page=100',
    )
    const partner = partners.data[0]!
    const before = page.url()
    await fillNew('e2e  501')
    const owner = page.getByLabel('Owner')
    await owner.locator(`option[value="${partner.id}"]`).waitFor({ state: 'attached' })
    await owner.selectOption(partner.id)
    expect(await seriousFindings(page)).toEqual([])

    await page.getByRole('button', { name: 'Save', exact: true }).click()
    await page.waitForURL(/#\/en\/admin\/vehicles\/[0-9A-Za-z]{26}$/)
    await page.getByText('Saved.').waitFor()
    expect(await page.locator('h1').textContent()).toBe('Vehicle')
    expect(await chips()).toEqual(['Under review'])
    expect(await page.locator('.vehicle__owner').textContent()).toBe(`${partner.name} — ${partner.phone}`)
    expect(await page.getByLabel('Owner').count()).toBe(0)

    const id = page.url().split('/').pop()!
    const created = await vehicle(id)
    expect(created).toMatchObject({ plate: 'E2E 501', driver_available: true, owner: { name: partner.name } })
    expect(created.prices.map((entry) => [entry.unit, Number(entry.price)])).toEqual([['day', 90000]])
    expect(pictureSize(await storedFile(token, created.photo_file_id))).toEqual({ type: 'jpeg', width: 1600, height: 1200 })
    expect(pictureSize(await storedFile(token, created.licence_file_id))).toEqual({ type: 'png', width: 400, height: 300 })
    // The stored picture is shown through its signed address.
    await expect.poll(() => page.locator('img.vehicle__photo').evaluate((image: HTMLImageElement) => image.naturalWidth)).toBe(1600)

    // Saving again changes the same vehicle; back leaves the form instead of returning to an empty one.
    await page.getByLabel('Year (optional)').fill('2021')
    await page.getByRole('button', { name: 'Save', exact: true }).click()
    await expect.poll(async () => (await vehicle(id)).year).toBe(2021)
    expect((await vehicles('page=1&q=E2E+501')).meta.total).toBe(1)
    await page.goBack()
    await page.waitForURL(before)
    expect(errors).toEqual([])
  })

  it('shows a taken plate at its field and keeps what was typed', async () => {
    await fillNew('krt 1001')
    await page.getByRole('button', { name: 'Save', exact: true }).click()
    const plateField = page.locator('.field', { has: page.locator('input[name=plate]') })
    await expect.poll(() => plateField.locator('.field-error').textContent()).toBe('Already used')
    expect(await page.locator('.vehicle__form .form-error').count()).toBe(1)
    // The field's error is part of its label now, so the box is found by its name.
    expect(await page.locator('input[name=plate]').inputValue()).toBe('krt 1001')
    expect(await page.getByLabel('Day (SDG)').inputValue()).toBe('90000')
    expect(page.url()).toMatch(/\/admin\/vehicles\/new$/)
    expect(await seriousFindings(page)).toEqual([])
  })
})

describe('two staff on one vehicle', () => {
  it('a save from a screen read before another save is refused; the vehicle reloads with the other change and says so', async () => {
    const target = await byPlate('BHR 3002')
    const dayPrice = () => vehicle(target.id).then((stored) => Number(stored.prices.find((entry) => entry.unit === 'day')!.price))
    const before = await dayPrice()
    await openVehicle(target.id)
    // Another tab, opened at the same time, saves a new year first.
    await api(token, 'PATCH', `/vehicles/${target.id}`, {
      type: target.type,
      plate: target.plate,
      city_id: target.city_id,
      year: 2011,
      driver_available: target.driver_available,
      photo_file_id: target.photo_file_id,
      licence_file_id: target.licence_file_id,
      prices: target.prices.map(({ unit, price }) => ({ unit, price: Number(price) })),
      version: target.version,
    })

    await page.getByLabel('Day (SDG)').fill('12345')
    await page.getByRole('button', { name: 'Save', exact: true }).click()
    await expect.poll(() => page.locator('.vehicle__form .form-error').textContent()).toContain('changed by someone else')
    await expect.poll(() => page.getByLabel('Year (optional)').inputValue()).toBe('2011')
    expect(await page.getByLabel('Day (SDG)').inputValue()).toBe(String(before))
    expect(await dayPrice()).toBe(before)

    await page.getByLabel('Day (SDG)').fill('12345')
    await page.getByRole('button', { name: 'Save', exact: true }).click()
    await expect.poll(dayPrice).toBe(12345)
    expect((await vehicle(target.id)).year).toBe(2011)
    expect(errors).toEqual([])
  })
})

// Delivery orders against the real server: the list's filters and the
// dashboard's query keys, a delivery from assignment to the photo, cancel and
// delete, staff notes, and placing an order on the map with one order for a
// repeated send.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page, Request } from 'playwright-core'
import { open, useAdminPage } from './frame-helpers'
import { apiSignIn } from './harness'
import { api, offlineMap, pictureSize, pngPhoto, storedFile, type Paged } from './orders-helpers'

interface Row {
  id: string
  number: number
  status: string
  category: string
  driver_report?: string | null
  organization?: { name: string }
}

let page: Page
let errors: string[]
let escaped: string[]
let token: string

const bench = useAdminPage({
  beforeSignIn: async ({ page }) => {
    escaped = await offlineMap(page.context())
  },
})

beforeAll(() => {
  ;({ page, errors, token } = bench)
})

const orders = (query: string) => api<Paged<Row>>(token, 'GET', `/delivery-orders?${query}`)

/** The path and query of the next order list request the page sends. */
function nextListRequest(): Promise<string> {
  return page
    .waitForRequest((request: Request) => /\/api\/v1\/delivery-orders\?/.test(request.url()))
    .then((request) => {
      const url = new URL(request.url())
      return url.search.slice(1)
    })
}

async function shownRows(): Promise<string[]> {
  await page.locator('.order-row, .card-list__none').first().waitFor()
  return page.locator('.order-row .record-card__number').allTextContents()
}

async function openOrder(id: string) {
  await open(page, `/en/admin/orders/${id}`)
  await page.locator('.order h1').waitFor()
}

const chip = () => page.locator('.order__head .chip')

/** The demo's limit of deliveries a driver may have under way at once. */
const demoMaxActive = 3

describe('order list', () => {
  it('filters by status and search, each from page 1, and shows what the server has', async () => {
    const sent = nextListRequest()
    await open(page, '/en/admin/orders')
    expect(await sent).toBe('page=1')
    expect(await shownRows()).toHaveLength(Math.min((await orders('page=1')).data.length, 20))

    const byStatus = nextListRequest()
    await page.getByLabel('Status').selectOption('taken')
    expect(await byStatus).toBe('page=1&status=taken')
    await expect.poll(() => page.locator('.order-row .chip').allTextContents()).toEqual(
      (await orders('page=1&status=taken')).data.map(() => 'Driver assigned'),
    )

    const target = (await orders('page=1&status=taken')).data[0]!
    const bySearch = nextListRequest()
    await page.getByRole('searchbox').fill(`${target.number}`)
    await page.getByRole('searchbox').press('Enter')
    expect(await bySearch).toBe(`page=1&q=${target.number}&status=taken`)
    await expect.poll(shownRows).toEqual([`#${target.number}`])
  })

  it.each([
    ['reports', (row: Row) => !!row.driver_report],
    ['unclaimed', (row: Row) => row.status === 'available'],
  ])('the dashboard key %s is sent as 1 and kept with a status choice', async (key, holds) => {
    // Coming from the dashboard, as its tiles do: the list starts afresh.
    await open(page, '/en/admin')
    await page.waitForURL(/#\/en\/admin$/)
    const sent = nextListRequest()
    await open(page, `/en/admin/orders?${key}=1`)
    expect(await sent).toBe(`page=1&${key}=1`)
    const expected = await orders(`page=1&${key}=1`)
    expect(expected.data.length).toBeGreaterThan(0)
    expect(expected.data.every(holds)).toBe(true)
    await expect.poll(shownRows).toEqual(expected.data.map((row) => `#${row.number}`))
    if (key === 'reports') expect(await page.locator('.order-row .chip--report').count()).toBe(expected.data.length)

    const withStatus = nextListRequest()
    await page.getByLabel('Status').selectOption('delivered')
    expect(await withStatus).toBe(`page=1&status=delivered&${key}=1`)
  })
})

describe('order detail', () => {
  it('assign, advance twice and deliver with a photo that is reduced before it is sent', async () => {
    // An unclaimed order whose category has a driver with room for one more delivery: each
    // driver's own list shows the deliveries it has under way.
    const drivers = await api<Paged<{ id: string; email: string; driver: { delivery_category: string } }>>(
      token,
      'GET',
      '/users?role=driver&status=active&per_page=100',
    )
    const unclaimed = (await orders('page=1&unclaimed=1')).data
    let choice: { driver: string; order: Row } | undefined
    for (const driver of drivers.data) {
      const order = unclaimed.find((row) => row.category === driver.driver.delivery_category)
      if (!order) continue
      const own = await api<Paged<Row>>((await apiSignIn(driver.email)).access_token, 'GET', '/delivery-orders?per_page=100')
      const underWay = own.data.filter((row) => ['taken', 'processing', 'shipped'].includes(row.status)).length
      if (underWay < demoMaxActive) {
        choice = { driver: driver.id, order }
        break
      }
    }
    const { driver, order } = choice!
    await openOrder(order.id)
    expect(await chip().textContent()).toBe('Looking for a driver')

    await page.locator('.actions__assign select').selectOption(driver)
    await page.getByRole('button', { name: 'Assign driver' }).click()
    await expect.poll(() => chip().textContent()).toBe('Driver assigned')
    expect(await page.locator('.summary').textContent()).toContain('Driver:')

    await page.getByRole('button', { name: 'Start preparing' }).click()
    await expect.poll(() => chip().textContent()).toBe('Being prepared')
    await page.getByRole('button', { name: 'Goods are on the way' }).click()
    await expect.poll(() => chip().textContent()).toBe('On the way')

    const photo = pngPhoto(3200, 2400)
    await page.getByLabel('Photo of the delivered goods').setInputFiles({ name: 'goods.png', mimeType: 'image/png', buffer: photo })
    await page.getByRole('button', { name: 'Mark delivered' }).click()
    await expect.poll(() => chip().textContent()).toBe('Delivered')
    await page.getByRole('button', { name: 'View delivery photo' }).waitFor()
    expect(await page.locator('.actions').count()).toBe(0)
    expect(await page.locator('.history li').allTextContents()).toEqual(
      expect.arrayContaining([expect.stringContaining('— Delivered')]),
    )

    const delivered = await api<{ proof_file_id: string }>(token, 'GET', `/delivery-orders/${order.id}`)
    const stored = pictureSize(await storedFile(token, delivered.proof_file_id))
    expect(stored).toEqual({ type: 'jpeg', width: 1600, height: 1200 })
  })

  it('staff cancel with an empty reason asks nothing; delete asks, then opens the list', async () => {
    const order = (await orders('page=1&status=pending_payment')).data[0]!
    await openOrder(order.id)
    expect(await page.getByLabel('Reason').inputValue()).toBe('')
    await page.getByRole('button', { name: 'Cancel shipment' }).click()
    await expect.poll(() => chip().textContent()).toBe('Cancelled')
    expect(await page.getByRole('alertdialog').count()).toBe(0)
    expect(await page.locator('.history li').last().textContent()).toMatch(/— Cancelled$/)

    await page.getByRole('button', { name: 'Delete' }).click()
    const question = page.getByRole('alertdialog')
    expect(await question.textContent()).toContain('Delete this cancelled shipment?')
    await question.getByRole('button', { name: 'Confirm' }).click()
    await page.waitForURL(/#\/en\/admin\/orders$/)
    await expect(api(token, 'GET', `/delivery-orders/${order.id}`)).rejects.toThrow(/404/)
  })

  it('a staff note is added under the author and the box is emptied', async () => {
    const order = (await orders('page=1&status=delivered')).data[0]!
    await openOrder(order.id)
    const box = page.getByRole('textbox', { name: 'Add note' })
    await box.fill('Client asked for a call before delivery.')
    await page.getByRole('button', { name: 'Add note' }).click()
    await expect.poll(() => page.locator('.notes__list li').last().textContent()).toContain(
      'Client asked for a call before delivery.',
    )
    expect(await page.locator('.notes__list li strong').last().textContent()).not.toBe('')
    expect(await box.inputValue()).toBe('')
    const notes = await api<{ body: string }[]>(token, 'GET', `/delivery-orders/${order.id}/notes`)
    expect(notes.map((note) => note.body)).toContain('Client asked for a call before delivery.')
  })
})

describe('order form', () => {
  it('places an order for an organization from two map clicks; a repeated send makes one order', async () => {
    await open(page, '/en/admin/orders/new')
    const map = page.locator('.picker__map')
    await map.locator('.leaflet-tile-loaded').first().waitFor()
    const client = page.getByLabel('Client organization')
    await client.locator('option').first().waitFor({ state: 'attached' })
    const organization = (await client.locator('option').first().textContent())!.trim()
    await client.selectOption({ label: organization })

    const box = (await map.boundingBox())!
    await page.mouse.click(box.x + box.width * 0.35, box.y + box.height * 0.4)
    await page.mouse.click(box.x + box.width * 0.65, box.y + box.height * 0.6)
    expect(await map.locator('.leaflet-interactive').count()).toBe(2)
    expect(await page.locator('.picker__set').count()).toBe(2)
    await page.locator('#point-pickup').fill('Bahri, near the bridge')

    await page.getByLabel('Weight (kg)').fill('12')
    await page.getByLabel('Recipient name').fill('Amna Osman')
    await page.getByLabel('Recipient phone').fill('0912345678')
    await page.getByRole('button', { name: 'Calculate price' }).click()
    const estimate = page.locator('.order-form__estimate')
    await estimate.waitFor()
    expect(await estimate.textContent()).toMatch(/SDG\s*Distance: [\d.]+ km/)

    // The first answer is lost on its way back: the order exists, the form shows a failure.
    const before = (await orders('page=1')).meta.total
    const keys: string[] = []
    await page.route('**/api/v1/delivery-orders', async (route) => {
      keys.push(route.request().headers()['idempotency-key'] ?? '')
      const answer = await route.fetch()
      if (keys.length === 1) await route.fulfill({ status: 502, contentType: 'application/json', body: '{}' })
      else await route.fulfill({ response: answer })
    })
    await page.getByRole('button', { name: 'Send request' }).click()
    await page.locator('.order-form .form-error').waitFor()
    await page.getByRole('button', { name: 'Send request' }).dblclick()
    await page.waitForURL(/#\/en\/admin\/orders\/\w{26}$/)
    await page.unroute('**/api/v1/delivery-orders')

    expect(keys).toHaveLength(2)
    expect(keys[1]).toBe(keys[0])
    expect((await orders('page=1')).meta.total).toBe(before + 1)
    await page.locator('.order h1').waitFor()
    const summary = await page.locator('.summary').textContent()
    expect(summary).toContain(`Client organization: ${organization}`)
    expect(summary).toContain('Bahri, near the bridge')
    expect(summary).toContain('Recipient name: Amna Osman — +249912345678')
  })

  it('"Use my location" sets the active point from the location service', async () => {
    await page.context().grantPermissions(['geolocation'])
    await page.context().setGeolocation({ latitude: 15.6, longitude: 32.52 })
    await open(page, '/en/admin/orders/new')
    await page.getByRole('button', { name: 'Use my location' }).click()
    await expect.poll(() => page.locator('.picker__set').count()).toBe(1)
    expect(await page.getByRole('button', { name: 'Drop-off' }).getAttribute('aria-pressed')).toBe('true')
  })

  it('sent nothing past the machine and raised no script or policy error', () => {
    expect(escaped).toEqual([])
    expect(errors).toEqual([])
  })
})

// The money path against the real server: a receipt upload whose answer is
// lost and repeated, confirm with a reused bank reference, reject, refund and
// a payout, driven through the payment box, the payments and earnings screens.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page, Request } from 'playwright-core'
import { API, freshPage } from './harness'
import { open, useAdminPage } from './frame-helpers'

const bench = useAdminPage({ server: { args: ['--test-lose-receipt-answers', '1'] } })
let page: Page
let errors: string[]
let token: string

interface Charge {
  id: string
  status: string
  can_pay: boolean
  payments: { status: string; reason?: string }[]
}
interface Order {
  id: string
  number: string | number
  status: string
  charge: Charge | null
}
interface Payment {
  id: string
  status: string
  subject?: { type: string; id: string; number: string | number } | null
  amount: number | string
  currency: string
  reference?: string | null
  refunded: number | string
}

async function api<T>(method: string, path: string, body?: unknown): Promise<T> {
  const answer = await fetch(`${API}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, 'Accept-Language': 'en', 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const envelope = (await answer.json()) as { data: unknown; meta?: unknown }
  if (!answer.ok) throw new Error(`${method} ${path}: ${answer.status} ${JSON.stringify(envelope)}`)
  return ('meta' in envelope ? envelope : envelope.data) as T
}

/** Every element of a paged list, page after page. */
async function all<T>(path: string): Promise<T[]> {
  const items: T[] = []
  for (let page = 1; ; page++) {
    const { data, meta } = await api<{ data: T[]; meta: { total: number; per_page: number } }>(
      'GET',
      `${path}${path.includes('?') ? '&' : '?'}page=${page}`,
    )
    items.push(...data)
    if (page * meta.per_page >= meta.total) return items
  }
}

/** Resolves when the payments screen has received that page of that status. */
function listArrived(status: string, pageNumber: number) {
  return page.waitForResponse(
    (answer) => /\/payments\?/.test(answer.url()) && answer.url().includes(`status=${status}`) && answer.url().includes(`page=${pageNumber}`),
  )
}

/** Shows the receipts of a status from the filter, and waits for its first page. */
async function showStatus(label: string, status: string) {
  await Promise.all([listArrived(status, 1), page.getByRole('button', { name: label }).click()])
}

/** A picture larger than the upload reduces, as PNG: a screenshot of a wide blank page. */
async function widePicture(): Promise<Buffer> {
  const { page: canvas } = await freshPage(bench.browser)
  await canvas.setViewportSize({ width: 2000, height: 1100 })
  await canvas.setContent('<body style="margin:0;background:linear-gradient(90deg,#770303,#f7f3f3)"></body>')
  const png = await canvas.screenshot({ type: 'png' })
  await canvas.context().close()
  return png
}

const orderCard = (number: string | number) =>
  page.locator('.payment').filter({ has: page.locator('a', { hasText: `#${number}` }) })

beforeAll(() => {
  ;({ page, errors, token } = bench)
})

describe('money path', () => {
  let order: Order

  it('a receipt whose answer is lost is sent again with the same key and stored once', async () => {
    const waiting = await all<Order>('/delivery-orders?status=pending_payment')
    const details = await Promise.all(waiting.map((item) => api<Order>('GET', `/delivery-orders/${item.id}`)))
    order = details.find((item) => item.charge?.can_pay && item.charge.payments.length === 0)!
    expect(order).toBeDefined()

    await open(page, `/en/admin/orders/${order.id}`)
    const box = page.locator('.payment-box')
    await box.locator('input[type=file]').setInputFiles({ name: 'receipt.png', mimeType: 'image/png', buffer: await widePicture() })

    const uploads: Request[] = []
    const collect = (request: Request) => {
      if (request.method() === 'POST' && request.url().endsWith(`/charges/${order.charge!.id}/payments`)) uploads.push(request)
    }
    page.on('request', collect)
    // The first answer is lost (the server's test switch) and so is the reload
    // that follows it: the box still offers the form, as after a dropped line.
    let reloadsToFail = 1
    const detailPath = `**/api/v1/delivery-orders/${order.id}`
    await page.route(detailPath, (route) =>
      uploads.length === 1 && reloadsToFail-- > 0
        ? route.fulfill({ status: 503, contentType: 'application/json', body: '{"error":{"code":"SERVER","message":"Lost"}}' })
        : route.fallback(),
    )

    const press = box.getByRole('button', { name: 'Upload receipt' })
    await press.click()
    await box.locator('.form-error').waitFor()
    await press.click()
    await box.locator('form').waitFor({ state: 'detached' })
    page.off('request', collect)
    await page.unroute(detailPath)

    expect(uploads).toHaveLength(2)
    const [first, repeat] = await Promise.all(uploads.map((request) => request.allHeaders()))
    expect(first!['idempotency-key']).toMatch(/^[0-9a-f-]{36}$/)
    expect(repeat!['idempotency-key']).toBe(first!['idempotency-key'])
    // The picture went out reduced, as a JPEG, both times alike.
    expect(uploads.map((request) => /filename="receipt\.jpg"/.test(request.postDataBuffer()!.toString('latin1')))).toEqual([
      true,
      true,
    ])

    await expect.poll(() => box.locator('.payment-box__receipts li').count()).toBe(1)
    const queued = await all<Payment>('/payments?status=uploaded')
    expect(queued.filter((payment) => payment.subject?.id === order.id)).toHaveLength(1)
    await open(page, '/en/admin/payments')
    // The queue of the demo fits one page.
    await expect.poll(() => orderCard(order.number).count()).toBe(1)
  })

  it('confirming with a reference used before warns, still confirms, and the order becomes available', async () => {
    const used = (await all<Payment>('/payments?status=confirmed')).find((payment) => payment.reference)!.reference!
    const card = orderCard(order.number)
    await card.getByRole('button', { name: 'Confirm' }).click()
    const dialog = page.getByRole('dialog')
    await dialog.getByText('Did the money reach the bank account?').waitFor()
    await dialog.getByLabel('Bank reference number (optional)').fill(` ${used.toLowerCase()} `)
    await dialog.getByLabel('Bank reference number (optional)').press('Tab')
    await dialog.getByText('This reference number was used before. Check the receipt carefully.').waitFor()
    await dialog.getByRole('button', { name: 'Confirm' }).click()
    await dialog.waitFor({ state: 'detached' })
    await card.waitFor({ state: 'detached' })

    expect((await api<Order>('GET', `/delivery-orders/${order.id}`)).status).toBe('available')
    await showStatus('Confirmed', 'confirmed')
    await orderCard(order.number).waitFor()
  })

  it('rejecting with a reason reopens payment: the order offers the upload again', async () => {
    await showStatus('To confirm', 'uploaded')
    // The queue of the demo fits one page.
    const waiting = (await all<Payment>('/payments?status=uploaded')).find((payment) => payment.subject?.type === 'delivery')!
    const card = orderCard(waiting.subject!.number)
    await card.getByRole('button', { name: 'Reject' }).click()
    const dialog = page.getByRole('dialog')
    await dialog.getByLabel('Reason').fill('No transfer reached the account')
    await dialog.getByRole('button', { name: 'Reject' }).click()
    await dialog.waitFor({ state: 'detached' })
    await card.waitFor({ state: 'detached' })

    await open(page, `/en/admin/orders/${waiting.subject!.id}`)
    const box = page.locator('.payment-box')
    await box.locator('input[type=file]').waitFor()
    await box.getByText('Rejected: No transfer reached the account').waitFor()
    expect((await api<Order>('GET', `/delivery-orders/${waiting.subject!.id}`)).charge!.can_pay).toBe(true)
  })

  it('a refund of 40 leaves the rest to refund as the next offer', async () => {
    const confirmed = await all<Payment>('/payments?status=confirmed')
    const refundable = confirmed.filter((payment) => Number(payment.refunded) === 0 && Number(payment.amount) > 40)
    const chosen = refundable.find((payment) => Number(payment.amount) === 100) ?? refundable[0]!
    const rest = (Math.round(Number(chosen.amount) * 100) - 4000) / 100

    // The screen lists in the API's order: go straight to the chosen one's page,
    // each step waiting for its page to arrive.
    const { meta } = await api<{ meta: { per_page: number } }>('GET', '/payments?status=confirmed&page=1')
    const onPage = Math.floor(confirmed.indexOf(chosen) / meta.per_page) + 1
    await open(page, '/en/admin/payments')
    await showStatus('Confirmed', 'confirmed')
    for (let n = 2; n <= onPage; n++) await Promise.all([listArrived('confirmed', n), page.getByRole('button', { name: 'Next' }).click()])
    const card = page.locator('.payment').filter({ has: page.locator(`a[href$="/${chosen.subject!.id}"]`) })
    await card.getByRole('button', { name: 'Record refund' }).click()
    const dialog = page.getByRole('dialog')
    const amount = dialog.getByLabel('Amount')
    expect(Number(await amount.inputValue())).toBe(Number(chosen.amount))
    await amount.fill('40')
    await dialog.getByLabel('Reason').fill('Part of the load was not carried')
    await dialog.getByRole('button', { name: 'Record refund' }).click()
    await dialog.waitFor({ state: 'detached' })

    await card.getByText('Refunded: 40').waitFor()
    await card.getByRole('button', { name: 'Record refund' }).click()
    expect(Number(await dialog.getByLabel('Amount').inputValue())).toBe(rest)
    await dialog.getByRole('button', { name: 'Cancel' }).click()
  })

  it('a payee owed in both currencies has two cards; the SDG payout lists and pays only SDG earnings', async () => {
    const balances = await api<{ payee_id: string; name: string; currency: string }[]>('GET', '/payouts/balances')
    const payee = balances.find(
      (balance) => balance.currency === 'SDG' && balances.some((other) => other.payee_id === balance.payee_id && other.currency === 'USD'),
    )!
    const unpaid = await api<{ id: number; currency: string }[]>('GET', `/payouts/unpaid/${payee.payee_id}`)
    const pounds = unpaid.filter((earning) => earning.currency === 'SDG')
    expect(unpaid.length).toBeGreaterThan(pounds.length)

    await open(page, '/en/admin/earnings')
    const cards = page.locator('.balance').filter({ hasText: payee.name })
    await expect.poll(() => cards.count()).toBe(2)
    await cards.filter({ hasText: 'SDG' }).getByRole('button', { name: 'Record payout' }).click()
    const dialog = page.getByRole('dialog')
    await dialog.getByText(`Record payout — ${payee.name}`).waitFor()
    expect(await dialog.locator('input[type=checkbox]').count()).toBe(pounds.length)
    expect(await dialog.locator('input[type=checkbox]:checked').count()).toBe(pounds.length)
    expect(await dialog.locator('.payout__net').allTextContents()).not.toContainEqual(expect.stringContaining('USD'))
    await dialog.getByLabel('Bank reference number').fill('KHB-E2E-5521')
    await dialog.getByRole('button', { name: 'Record payout' }).click()
    await dialog.waitFor({ state: 'detached' })

    await expect.poll(() => cards.count()).toBe(1)
    await cards.filter({ hasText: 'USD' }).waitFor()
    await page.locator('tbody tr').filter({ hasText: 'KHB-E2E-5521' }).waitFor()
    const left = await api<{ currency: string }[]>('GET', `/payouts/unpaid/${payee.payee_id}`)
    expect(left.map((earning) => earning.currency)).toEqual(unpaid.filter((earning) => earning.currency === 'USD').map(() => 'USD'))
    expect(errors).toEqual([])
  })
})

// The payments and earnings screens, their dialogs and the payment box in both
// languages and both themes: screenshots written to e2e/.out/payments/ for
// people to look at, and an accessibility scan with no serious or critical finding.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { API } from './harness'
import { open, seriousFindings, useAdminPage } from './frame-helpers'
import { looks, shotsDir } from './shots'

const outDir = shotsDir('payments')
const bench = useAdminPage()
let page: Page
let errors: string[]

beforeAll(() => {
  ;({ page, errors } = bench)
})

/** The window at its usual and at a narrow width. */
async function shoot(name: string, theme: string) {
  for (const width of [1280, 900]) {
    await page.setViewportSize({ width, height: 860 })
    await page.waitForTimeout(200)
    await page.screenshot({ path: `${outDir}/${name}-${theme}-${width}.png` })
  }
  await page.setViewportSize({ width: 1280, height: 860 })
}

async function get<T>(path: string): Promise<T> {
  const answer = await fetch(`${API}${path}`, { headers: { Authorization: `Bearer ${bench.token}` } })
  return ((await answer.json()) as { data: T }).data
}

/** An order whose charge the signed-in staff member can pay, and that has a rejected receipt. */
async function payableOrder(): Promise<string> {
  const orders = await get<{ id: string }[]>('/delivery-orders?status=pending_payment')
  let fallback = ''
  for (const { id } of orders) {
    const order = await get<{ charge: { can_pay: boolean; payments: unknown[] } | null }>(`/delivery-orders/${id}`)
    if (!order.charge?.can_pay) continue
    if (order.charge.payments.length) return id
    fallback ||= id
  }
  return fallback
}

describe('payments screens', () => {
  it.each(looks)('payments in %s, %s', async (lang, theme) => {
    await page.emulateMedia({ colorScheme: theme })
    await page.setViewportSize({ width: 1280, height: 860 })
    await open(page, `/${lang}/admin/payments`)
    // The screen stays open between cases: back to the queue.
    await page.locator('.segmented button').first().click()
    await page.locator('.payment button.primary').first().waitFor()
    expect(await seriousFindings(page)).toEqual([])
    await shoot(`payments-${lang}`, theme)

    await page.locator('.payment').first().locator('button.primary').click()
    await page.getByRole('dialog').waitFor()
    const used = (await get<{ reference?: string }[]>('/payments?status=confirmed&page=1')).find((item) => item.reference)
    await page.getByRole('dialog').locator('input[name=reference]').fill(used!.reference!)
    await page.getByRole('dialog').locator('input[name=reference]').press('Tab')
    await page.getByRole('dialog').locator('.notice--warning').waitFor()
    expect(await seriousFindings(page)).toEqual([])
    await shoot(`payments-confirm-${lang}`, theme)
    await page.keyboard.press('Escape')
    await page.getByRole('dialog').waitFor({ state: 'detached' })

    await page.locator('.segmented button').nth(1).click()
    await page.locator('.payment button:not(.primary):not(.danger)').nth(1).waitFor()
    await shoot(`payments-confirmed-${lang}`, theme)
  })

  it.each(looks)('earnings in %s, %s', async (lang, theme) => {
    await page.emulateMedia({ colorScheme: theme })
    await page.setViewportSize({ width: 1280, height: 860 })
    await open(page, `/${lang}/admin/earnings`)
    await page.locator('.balance').first().waitFor()
    await page.locator('tbody tr').first().waitFor()
    expect(await seriousFindings(page)).toEqual([])
    await shoot(`earnings-${lang}`, theme)

    // The payee owed in both currencies, whose pound earnings are several.
    const balances = await get<{ name: string; payee_id: string; currency: string }[]>('/payouts/balances')
    const both = balances.find((balance) => balance.currency === 'USD')!
    await page.locator('.balance').filter({ hasText: both.name }).first().getByRole('button').click()
    await page.getByRole('dialog').waitFor()
    expect(await seriousFindings(page)).toEqual([])
    await shoot(`payout-${lang}`, theme)
    await page.keyboard.press('Escape')
    await page.getByRole('dialog').waitFor({ state: 'detached' })
  })

  it('the payment box on an order, in both languages and themes', async () => {
    const id = await payableOrder()
    for (const [lang, theme] of looks) {
      await page.emulateMedia({ colorScheme: theme })
      await page.setViewportSize({ width: 1100, height: 900 })
      await open(page, `/${lang}/admin/orders/${id}`)
      const box = page.locator('.payment-box')
      await box.locator('form').waitFor()
      await box.scrollIntoViewIfNeeded()
      expect(await seriousFindings(page)).toEqual([])
      await page.waitForTimeout(200)
      await box.screenshot({ path: `${outDir}/payment-box-${lang}-${theme}.png` })
    }
    expect(errors).toEqual([])
  })
})

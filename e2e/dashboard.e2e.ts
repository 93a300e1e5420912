// The dashboard against the real server: every tile leads to a list holding
// exactly the tile's count, for the admin and for the employee (who has fewer
// tiles); the month trend equals the requests report of each month window; the
// other charts and, for the admin alone, the accounts-and-money block are drawn;
// nothing serious for the accessibility scan.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { apiSignIn, demo, freshPage } from './harness'
import { seriousFindings, signInAs, useAdminPage } from './frame-helpers'
import { apiData, followTile, openDashboard, sixMonths, tileCounts } from './dashboard-helpers'

const bench = useAdminPage()
let page: Page
let token: string

beforeAll(() => {
  ;({ page, token } = bench)
})

const allMembers = [
  'receipts_to_confirm',
  'orders_without_driver',
  'driver_reports',
  'vehicles_to_review',
  'new_fleet_requests',
  'new_quote_requests',
  'new_solution_requests',
  'payouts_due',
  'overdue_fleet_periods',
  'accounts_to_approve',
  'unread_messages',
]

/** Follows every tile shown and answers, per tile, its count beside the list's. */
async function followEveryTile(on: Page) {
  await openDashboard(on)
  const tiles = await tileCounts(on)
  const seen: [string, number, number, number][] = []
  for (const [member, count] of tiles) {
    await openDashboard(on)
    const followed = await followTile(on, member)
    expect(followed.address.startsWith('/en/admin/')).toBe(true)
    seen.push([member, count, followed.answer, followed.onScreen - followed.expectedOnScreen])
  }
  return { tiles, seen }
}

describe('dashboard', () => {
  it('admin: the eleven tiles in order, each leading to a list of exactly its count', async () => {
    const { tiles, seen } = await followEveryTile(page)
    expect(tiles.map(([member]) => member)).toEqual(allMembers)
    // The demo has pending work of every kind but a few.
    expect(tiles.filter(([, count]) => count > 0).length).toBeGreaterThan(5)
    // Per tile: its count, the list's count, and no difference on the screen.
    expect(seen).toEqual(tiles.map(([member, count]) => [member, count, count, 0]))
  })

  it('the trend equals the requests report of each month; every chart is drawn', async () => {
    const windows = sixMonths()
    const reports = await Promise.all(
      windows.map((window) =>
        apiData<{ rows: { count: number }[] }>(token, `/reports/requests?from=${window.from}&to=${window.to}`),
      ),
    )
    const monthName = new Intl.DateTimeFormat('en-GB', { month: 'long', year: 'numeric', timeZone: 'UTC' })
    const expected = windows.map((window, index) => [
      monthName.format(Date.parse(`${window.from}T00:00:00Z`)),
      String(reports[index]!.rows.reduce((sum, row) => sum + row.count, 0)),
    ])
    // Seeded months have requests in them: the chart is not an empty one.
    expect(expected.filter(([, count]) => count !== '0').length).toBeGreaterThan(2)

    await openDashboard(page)
    const trend = page.locator('.activity .chart').first()
    await trend.getByText('Show as a table').click()
    const rows = trend.locator('tbody tr')
    const shown: string[][] = []
    for (let index = 0; index < (await rows.count()); index += 1) {
      shown.push([await rows.nth(index).locator('th').innerText(), await rows.nth(index).locator('td').innerText()])
    }
    expect(shown).toEqual(expected)

    const titles = await page.locator('.activity .chart__title').allInnerTexts()
    expect(titles.slice(0, 4)).toEqual([
      'New requests per month',
      'Requests by service, last 6 months',
      'Completed share, last 6 months',
      'Where requests stand, last 6 months',
    ])
    expect(titles.slice(4).every((title) => /^Money received, last 6 months \((SDG|USD)\)$/.test(title))).toBe(true)
    expect(await page.locator('.activity .pie path, .activity .pie circle').count()).toBeGreaterThan(0)

    // The trend's points take the keyboard and name month and count.
    await trend.locator('.trend__point').first().focus()
    expect(await trend.locator('.trend__point').first().getAttribute('aria-label')).toBe(`${expected[0]![0]}: ${expected[0]![1]}`)
    expect(await trend.locator('.trend__guide').count()).toBe(1)

    const mine = page.locator('.dashboard__mine')
    expect(await mine.locator('h2').innerText()).toBe('Accounts and money')
    await mine.locator('.chart').first().waitFor()
    expect(await mine.locator('.chart__title').first().innerText()).toBe('New accounts per month')
    expect(await seriousFindings(page)).toEqual([])
    expect(bench.errors).toEqual([])
  })

  it('employee: fewer tiles, each leading to its count; no accounts-and-money block', async () => {
    const { page: employeePage } = await freshPage(bench.browser)
    try {
      await signInAs(employeePage, demo.employee)
      await employeePage.waitForURL(/#\/en\/admin$/)
      const { tiles, seen } = await followEveryTile(employeePage)
      const members = tiles.map(([member]) => member)
      expect(members.length).toBeLessThan(allMembers.length)
      expect(members).toEqual(allMembers.filter((member) => members.includes(member)))
      expect(seen).toEqual(tiles.map(([member, count]) => [member, count, count, 0]))
      // What the server counts for the employee is what the tiles show.
      const counts = await apiData<Record<string, number>>((await apiSignIn(demo.employee)).access_token, '/dashboard')
      expect(Object.fromEntries(tiles)).toEqual(counts)

      await openDashboard(employeePage)
      expect(await employeePage.locator('.activity .chart').count()).toBeGreaterThan(4)
      expect(await employeePage.locator('.dashboard__mine').count()).toBe(0)
      expect(await seriousFindings(employeePage)).toEqual([])
    } finally {
      await employeePage.context().close()
    }
  })
})

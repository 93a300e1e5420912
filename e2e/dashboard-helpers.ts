// Shared steps of the dashboard's browser tests: the API as a test reads it,
// the six month windows worked out here from the clock, and where each tile's
// list can be counted.
import type { Page, Response } from 'playwright-core'
import { API } from './harness'
import { open } from './frame-helpers'

/** The `data` of a GET answer for the token's account. */
export async function apiData<T>(token: string, path: string): Promise<T> {
  const answer = await fetch(`${API}${path}`, { headers: { Authorization: `Bearer ${token}`, 'Accept-Language': 'en' } })
  const body = (await answer.json()) as { data: T }
  if (!answer.ok) throw new Error(`GET ${path} failed (${answer.status}): ${JSON.stringify(body)}`)
  return body.data
}

/** The current month and the five before it in Khartoum (UTC+2), as from/to dates, oldest first. */
export function sixMonths(now = new Date()): { from: string; to: string }[] {
  const today = new Date(now.getTime() + 2 * 3_600_000)
  const iso = (date: Date) => date.toISOString().slice(0, 10)
  return [5, 4, 3, 2, 1, 0].map((back) => {
    const first = new Date(Date.UTC(today.getUTCFullYear(), today.getUTCMonth() - back, 1))
    const last = new Date(Date.UTC(first.getUTCFullYear(), first.getUTCMonth() + 1, 0))
    return { from: iso(first), to: back === 0 ? iso(today) : iso(last) }
  })
}

/** Opens the dashboard in the language and waits for its tiles and charts. */
export async function openDashboard(page: Page, lang: 'ar' | 'en' = 'en'): Promise<void> {
  await open(page, `/${lang}/admin`)
  await page.locator('.tile').first().waitFor()
  await page.locator('.activity .chart').first().waitFor()
}

/** The count on each tile shown, by its member name, in screen order. */
export async function tileCounts(page: Page): Promise<[string, number][]> {
  const tiles = page.locator('.tile')
  const shown: [string, number][] = []
  for (let index = 0; index < (await tiles.count()); index += 1) {
    const tile = tiles.nth(index)
    shown.push([(await tile.getAttribute('data-member'))!, Number(await tile.locator('.tile__count').innerText())])
  }
  return shown
}

interface Paged {
  meta: { total: number; per_page: number }
}

/** How a tile's list is counted once it is shown, from the answer it loaded and from the screen. */
export interface ListCount {
  /** The list's own request, with the tile's filter. */
  request: RegExp
  /** Its count, from the answer the screen drew. */
  fromAnswer: (body: unknown) => number
  /** The count as the screen shows it; `whole` false: only the first page's rows. */
  onScreen: (page: Page) => Promise<{ count: number; whole: boolean }>
}

const pagedTotal = (body: unknown) => (body as Paged).meta.total
const shownOrEmpty = (page: Page, selector: string) =>
  page.locator(selector).or(page.getByText('Nothing here yet.')).first().waitFor()
// A paged list: the total it prints ("Total: N", for some lists only past one
// page), else the rows of its first page.
const rows = (selector: string) => async (page: Page) => {
  await shownOrEmpty(page, selector)
  const printed = page.getByText(/^Total: \d+$/).first()
  if (await printed.count()) return { count: Number((await printed.innerText()).replace(/\D+/g, '')), whole: true }
  return { count: await page.locator(selector).count(), whole: false }
}
const paged = (request: RegExp, selector: string): ListCount => ({ request, fromAnswer: pagedTotal, onScreen: rows(selector) })

export const listCounts: Record<string, ListCount> = {
  receipts_to_confirm: paged(/\/payments\?page=1&status=uploaded$/, '.payment'),
  orders_without_driver: paged(/\/delivery-orders\?page=1&unclaimed=1$/, '.order-row'),
  driver_reports: paged(/\/delivery-orders\?page=1&reports=1$/, '.order-row'),
  vehicles_to_review: paged(/\/vehicles\?page=1&approval=under_review$/, '.vehicle-row'),
  new_fleet_requests: paged(/\/fleet-requests\?page=1&status=pending$/, '.fleet-row'),
  new_quote_requests: paged(/\/quote-requests\?page=1&status=submitted$/, '.quote-row'),
  new_solution_requests: paged(/\/solution-requests\?page=1&status=submitted$/, '.solution-row'),
  // One person may be owed in both currencies: people, not lines, are counted.
  payouts_due: {
    request: /\/payouts\/balances$/,
    fromAnswer: (body) => new Set((body as { payee_id: string }[]).map((line) => line.payee_id)).size,
    onScreen: async (page) => {
      await shownOrEmpty(page, '.balance')
      return { count: new Set(await page.locator('.balance .balance__who strong').allInnerTexts()).size, whole: true }
    },
  },
  overdue_fleet_periods: paged(/\/fleet-requests\?page=1&overdue=1$/, '.fleet-row'),
  accounts_to_approve: paged(/\/users\?page=1&status=pending$/, '.users-table tbody tr'),
  unread_messages: {
    request: /\/content\/messages\?per_page=100$/,
    fromAnswer: (body) => (body as { data: { read_at: string | null }[] }).data.filter((message) => !message.read_at).length,
    onScreen: async (page) => {
      await shownOrEmpty(page, '.messages-tab__message')
      return { count: await page.locator('.messages-tab__mark').count(), whole: true }
    },
  },
}

export interface Followed {
  /** The list's count by the answer it loaded. */
  answer: number
  /** What the screen should show of it: the count, or the first page's share of it. */
  expectedOnScreen: number
  onScreen: number
  /** The screen address the tile led to. */
  address: string
}

/** Clicks the tile and counts the list it leads to, from its answer and from the screen. */
export async function followTile(page: Page, member: string): Promise<Followed> {
  const list = listCounts[member]!
  const loaded = page.waitForResponse(
    (response: Response) => list.request.test(response.url()) && response.request().method() === 'GET',
  )
  await page.locator(`.tile[data-member=${member}]`).click()
  const body = (await (await loaded).json()) as { data: unknown; meta?: Paged['meta'] }
  const answer = list.fromAnswer(body.meta ? body : body.data)
  const shown = await list.onScreen(page)
  return {
    answer,
    expectedOnScreen: !shown.whole && body.meta ? Math.min(answer, body.meta.per_page) : answer,
    onScreen: shown.count,
    address: decodeURIComponent(new URL(page.url()).hash.slice(1)),
  }
}

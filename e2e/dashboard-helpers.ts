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
  /** The same count as the screen shows it. */
  onScreen: (page: Page) => Promise<number>
  /** The screen shows the first page's cards, not the total: at most a page of them. */
  pageOfCards?: boolean
}

const pagedTotal = (body: unknown) => (body as Paged).meta.total
// Lists that print their total under the list ("Total: N").
const printedTotal = async (page: Page) =>
  Number((await page.locator('.pager').getByText(/Total:/).innerText()).replace(/\D+/g, ''))
// Lists that print no total: the cards of its first page, which holds them all while they fit one page.
const shownOrEmpty = (page: Page, selector: string) =>
  page.locator(selector).or(page.getByText('Nothing here yet.')).first().waitFor()
const cards = (selector: string) => async (page: Page) => {
  await shownOrEmpty(page, selector)
  return page.locator(selector).count()
}

export const listCounts: Record<string, ListCount> = {
  receipts_to_confirm: { request: /\/payments\?page=1&status=uploaded$/, fromAnswer: pagedTotal, onScreen: cards('.payment'), pageOfCards: true },
  orders_without_driver: { request: /\/delivery-orders\?page=1&unclaimed=1$/, fromAnswer: pagedTotal, onScreen: printedTotal },
  driver_reports: { request: /\/delivery-orders\?page=1&reports=1$/, fromAnswer: pagedTotal, onScreen: printedTotal },
  vehicles_to_review: { request: /\/vehicles\?page=1&approval=under_review$/, fromAnswer: pagedTotal, onScreen: cards('.vehicle-row'), pageOfCards: true },
  new_fleet_requests: { request: /\/fleet-requests\?page=1&status=pending$/, fromAnswer: pagedTotal, onScreen: cards('.fleet-row'), pageOfCards: true },
  new_quote_requests: { request: /\/quote-requests\?page=1&status=submitted$/, fromAnswer: pagedTotal, onScreen: cards('.quote-row'), pageOfCards: true },
  new_solution_requests: { request: /\/solution-requests\?page=1&status=submitted$/, fromAnswer: pagedTotal, onScreen: cards('.solution-row'), pageOfCards: true },
  // One person may be owed in both currencies: people, not lines, are counted.
  payouts_due: {
    request: /\/payouts\/balances$/,
    fromAnswer: (body) => new Set((body as { payee_id: string }[]).map((line) => line.payee_id)).size,
    onScreen: async (page) => {
      await page.locator('.balance').first().waitFor()
      return new Set(await page.locator('.balance .balance__who strong').allInnerTexts()).size
    },
  },
  overdue_fleet_periods: { request: /\/fleet-requests\?page=1&overdue=1$/, fromAnswer: pagedTotal, onScreen: cards('.fleet-row'), pageOfCards: true },
  accounts_to_approve: { request: /\/users\?page=1&status=pending$/, fromAnswer: pagedTotal, onScreen: printedTotal },
  unread_messages: {
    request: /\/content\/messages\?per_page=100$/,
    fromAnswer: (body) => (body as { data: { read_at: string | null }[] }).data.filter((message) => !message.read_at).length,
    onScreen: async (page) => {
      await shownOrEmpty(page, '.messages-tab__message')
      return page.locator('.messages-tab__mark').count()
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
  return {
    answer,
    expectedOnScreen: list.pageOfCards && body.meta ? Math.min(answer, body.meta.per_page) : answer,
    onScreen: await list.onScreen(page),
    address: decodeURIComponent(new URL(page.url()).hash.slice(1)),
  }
}

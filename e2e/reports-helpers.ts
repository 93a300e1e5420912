// Dates and the year's report for the reports' tests.
import type { Page } from 'playwright-core'

/** A YYYY-MM-DD date as a date box shows it, dd/mm/yyyy. */
export const shownDate = (day: string) => day.split('-').reverse().join('/')

/** The YYYY-MM-DD date a date box shows as dd/mm/yyyy. */
export const boxDate = (shown: string) => shown.split('/').reverse().join('-')

/** The same day `years` later (earlier when negative), "YYYY-MM-DD"; a 29 February lands on the 28th. */
export function yearsOn(day: string, years: number): string {
  const [year, month, date] = day.split('-').map(Number) as [number, number, number]
  const lastOfMonth = new Date(Date.UTC(year + years, month, 0)).getUTCDate()
  return [year + years, month, Math.min(date, lastOfMonth)].map((n) => String(n).padStart(2, '0')).join('-')
}

/** The reports screen showing `name` over the year up to today, its table loaded. */
export async function showYearReport(page: Page, name: string): Promise<void> {
  await page.locator('select[name=report]').selectOption(name)
  const to = boxDate(await page.locator('input[name=to]').inputValue())
  const from = page.locator('input[name=from]')
  await from.fill(shownDate(yearsOn(to, -1)))
  // The page is looked at at rest, not with the field just typed in.
  await from.blur()
  await page.locator('.report-table tbody tr').first().waitFor()
}

// The reports screen in both languages and both themes: screenshots written to
// e2e/.out/reports/ for people to look at (the requests report and the revenue
// report over the past year of demo data), each with an accessibility scan
// finding nothing serious.
import type { Page } from 'playwright-core'
import { useAdminPage } from './frame-helpers'
import { boxDate, shownDate, yearsOn } from './reports-helpers'
import { shootScreens } from './shots'

const bench = useAdminPage({
  beforeSignIn: async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
  },
})

/** The report chosen over the year up to today; the table waited for once it is loaded. */
async function show(page: Page, name: string) {
  await page.locator('select[name=report]').selectOption(name)
  const to = boxDate(await page.locator('input[name=to]').inputValue())
  const from = page.locator('input[name=from]')
  await from.fill(shownDate(yearsOn(to, -1)))
  // The shot shows the screen at rest, not the field just typed in.
  await from.blur()
  await page.locator('.report-table tbody tr').first().waitFor()
}

shootScreens('reports', bench, [
  { name: 'requests', path: () => '/admin/reports', ready: '.report-table', show: (page) => show(page, 'requests') },
  { name: 'revenue', path: () => '/admin/reports', ready: '.report-table', show: (page) => show(page, 'revenue') },
])

// The dashboard in both languages and both themes: full-page screenshots into
// e2e/.out/dashboard/ for people to look at, with the trend's table open and the
// charts at rest, each scanned for accessibility.
import { useAdminPage } from './frame-helpers'
import { shootScreens } from './shots'

const bench = useAdminPage({ viewport: { width: 1280, height: 800 } })

shootScreens('dashboard', bench, [
  {
    name: 'dashboard',
    path: () => '/admin',
    ready: '.dashboard__mine .chart',
    show: async (page) => {
      await page.locator('.activity .chart').first().waitFor()
      const table = page.locator('.activity details').first()
      if ((await table.getAttribute('open')) === null) await table.locator('summary').click()
      // Neither the pointer nor the focus left from the click or an earlier shot may
      // hold a month's guide and count up on the trend.
      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur())
      await page.mouse.move(0, 0)
    },
  },
])

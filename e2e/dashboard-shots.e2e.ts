// The dashboard in both languages and both themes: full-page screenshots into
// e2e/.out/dashboard/ for people to look at, with the trend's table open and a
// point focused, each scanned for accessibility.
import { useAdminPage } from './frame-helpers'
import { shootScreens } from './shots'

const bench = useAdminPage({
  beforeSignIn: async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
  },
})

shootScreens('dashboard', bench, [
  {
    name: 'dashboard',
    path: () => '/admin',
    ready: '.dashboard__mine .chart',
    show: async (page) => {
      await page.locator('.activity .chart').first().waitFor()
      const table = page.locator('.activity details').first()
      if ((await table.getAttribute('open')) === null) await table.locator('summary').click()
      await page.locator('.activity .trend__point').nth(2).focus()
    },
  },
])

// The reports screen in both languages and both themes: screenshots written to
// e2e/.out/reports/ for people to look at (the requests report and the revenue
// report over the past year of demo data), each with an accessibility scan
// finding nothing serious.
import { useAdminPage } from './frame-helpers'
import { showYearReport } from './reports-helpers'
import { shootScreens } from './shots'

const bench = useAdminPage({
  beforeSignIn: async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
  },
})

shootScreens('reports', bench, [
  { name: 'requests', path: () => '/admin/reports', ready: '.report-table', show: (page) => showYearReport(page, 'requests') },
  { name: 'revenue', path: () => '/admin/reports', ready: '.report-table', show: (page) => showYearReport(page, 'revenue') },
])

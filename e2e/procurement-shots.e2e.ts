// The quote list, form and detail with its comparison, the supplier directory
// and a catalogue in both languages and both themes: screenshots written to
// e2e/.out/procurement/ for people to look at, and an accessibility scan of
// each with no serious or critical finding.
import { useAdminPage } from './frame-helpers'
import { api } from './orders-helpers'
import { shootScreens } from './shots'

let detailId: string
let catalogId: string

const bench = useAdminPage({
  beforeSignIn: async ({ page, token }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
    // The open request with the most answered quotes shows the comparison best.
    const open = await api<{ data: { id: string; quoted: number }[] }>(token, 'GET', '/quote-requests?page=1&status=open')
    detailId = [...open.data].sort((a, b) => b.quoted - a.quoted)[0]!.id
    const catalogs = await api<{ data: { id: string }[] }>(token, 'GET', '/catalogs?per_page=100')
    catalogId = catalogs.data[0]!.id
  },
})

shootScreens(
  'procurement',
  bench,
  [
    { name: 'list', path: () => '/admin/quotes', ready: '.quote-row' },
    {
      name: 'form',
      path: () => '/admin/quotes/new',
      ready: '.quote-form select[name=delivery_city_id] option:nth-child(2)',
      // A second item, so that the rows and their Remove buttons are seen.
      show: (page) => page.locator('.quote-form__add').click(),
    },
    { name: 'detail', path: () => `/admin/quotes/${detailId}`, ready: '.compare-quote' },
    { name: 'directory', path: () => '/admin/catalogs', ready: '.supplier-card' },
    {
      name: 'catalog',
      path: () => `/admin/catalogs/${catalogId}`,
      ready: '.catalog',
      show: (page) => page.locator('.product-card, .card-list__none').first().waitFor(),
    },
  ],
  'attached',
)

// The solution list, the request form and two details (an offer with the
// offer form, and work in progress with its shipments and supplier quotes) in
// both languages and both themes: screenshots written to e2e/.out/solutions/
// for people to look at, and an accessibility scan of each with no serious or
// critical finding.
import { useAdminPage } from './frame-helpers'
import { api, type Paged } from './orders-helpers'
import { shootScreens } from './shots'

const ids: Record<string, string> = {}

const bench = useAdminPage({
  beforeSignIn: async ({ page, token }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
    for (const status of ['offered', 'in_progress']) {
      const { data } = await api<Paged<{ id: string }>>(token, 'GET', `/solution-requests?page=1&status=${status}`)
      ids[status] = data[0]!.id
    }
  },
})

shootScreens(
  'solutions',
  bench,
  [
    { name: 'list', path: () => '/admin/solutions', ready: '.solution-row' },
    {
      name: 'form',
      path: () => '/admin/solutions/new',
      ready: '.solution-form select[name=destination_city_id] option:nth-child(2)',
    },
    { name: 'detail-offered', path: () => `/admin/solutions/${ids.offered}`, ready: '.solution__offer-form' },
    { name: 'detail-in-progress', path: () => `/admin/solutions/${ids.in_progress}`, ready: '.solution__shipments li' },
  ],
  'attached',
)

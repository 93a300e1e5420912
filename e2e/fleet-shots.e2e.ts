// The fleet request list, form and detail in both languages and both themes:
// screenshots written to e2e/.out/fleet/ for people to look at, and an
// accessibility scan of each with no serious or critical finding.
import { useAdminPage } from './frame-helpers'
import { demoRequest } from './fleet-helpers'
import { shootScreens } from './shots'

let offered: string
let approved: string

const bench = useAdminPage({
  beforeSignIn: async ({ page, token }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
    // The demo's offer waiting for an answer, and its running contract with a period paid, one late and one to come.
    offered = (await demoRequest(token, 'found')).id
    approved = (await demoRequest(token, 'approved')).id
  },
})

shootScreens('fleet', bench, [
  { name: 'list', path: () => '/admin/fleet', ready: '.fleet-row' },
  {
    name: 'form',
    path: () => '/admin/fleet/new',
    ready: 'form.fleet-form',
    show: (page) => page.locator('select[name=organization_id] option').first().waitFor({ state: 'attached' }),
  },
  {
    name: 'offer',
    path: () => `/admin/fleet/${offered}`,
    ready: '.fleet__offer',
    show: async (page) => {
      await page.locator('.fleet__search .fleet__buttons button.primary').click()
      await page.locator('.offer-editor').waitFor()
    },
  },
  { name: 'approved', path: () => `/admin/fleet/${approved}`, ready: '.fleet__periods .payment-box' },
])

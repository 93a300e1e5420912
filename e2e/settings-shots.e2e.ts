// The settings screen's general form, delivery rates and cities with the edit
// dialog open, in both languages and both themes: screenshots written to
// e2e/.out/settings/ for people to look at, each with an accessibility scan.
import type { Page } from 'playwright-core'
import { useAdminPage } from './frame-helpers'
import { shootScreens } from './shots'

const bench = useAdminPage({
  beforeSignIn: ({ page }) => page.setViewportSize({ width: 1280, height: 800 }),
})

/** The screen stays open from one shot to the next: a dialog left open by the last one is closed. */
async function closeDialog(page: Page) {
  const dialog = page.getByRole('dialog')
  if (await dialog.count()) {
    await dialog.locator('.auto-form__actions button[type=button]').click()
    await dialog.waitFor({ state: 'detached' })
  }
}

shootScreens('settings', bench, [
  { name: 'general', path: () => '/admin/settings', ready: '.settings__general form', show: closeDialog },
  { name: 'rates', path: () => '/admin/settings?tab=rates', ready: '.rate-card form' },
  {
    name: 'cities',
    path: () => '/admin/settings?tab=cities',
    ready: '.settings__panel--cities .crud-list__row',
    show: async (page) => {
      await page.locator('.settings__panel--cities .crud-list__row').first().locator('button').first().click()
      await page.getByRole('dialog').locator('select[name=state_id]').waitFor()
    },
  },
])

// The content screen in both languages and both themes: the pages with one
// section open, the team with a member's edit dialog open, and the messages.
// Screenshots go to e2e/.out/content/, each with an accessibility scan.
import type { Page } from 'playwright-core'
import { useAdminPage } from './frame-helpers'
import { shootScreens } from './shots'

const bench = useAdminPage({
  beforeSignIn: async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
  },
})

/** The screen stays mounted from one shot to the next: a dialog left open by the last one is closed. */
async function closeDialogs(page: Page) {
  await page.keyboard.press('Escape')
  await page.locator('.p-dialog').waitFor({ state: 'detached' })
}

const panel = '[role=tabpanel]:visible'

shootScreens('content', bench, [
  {
    name: 'pages',
    path: () => '/admin/content',
    ready: `${panel} .pages-tab__page`,
    show: async (page) => {
      await closeDialogs(page)
      await page.locator(`${panel} details`).first().evaluate((section: HTMLDetailsElement) => (section.open = true))
    },
  },
  {
    name: 'team',
    path: () => '/admin/content?tab=team',
    ready: `${panel} .crud-list__row`,
    show: async (page) => {
      await closeDialogs(page)
      await page.locator(`${panel} .crud-list__row`).first().locator('button').first().click()
      await page.locator('.p-dialog form').waitFor()
    },
  },
  {
    name: 'messages',
    path: () => '/admin/content?tab=messages',
    ready: `${panel} .messages-tab__message`,
    show: closeDialogs,
  },
])

// The users screen in both languages and both themes: screenshots written to
// e2e/.out/users/ for people to look at (the pending accounts, the new-user
// dialog refusing a phone already used, the reset dialog with its temporary
// password), each with an accessibility scan finding nothing serious.
import type { Page } from 'playwright-core'
import { demo } from './harness'
import { useAdminPage } from './frame-helpers'
import { shootScreens } from './shots'
import { createAccount, findAccount, type Account } from './users-helpers'

let resetting: Account
let takenPhone: string

const bench = useAdminPage({
  beforeSignIn: async ({ page, token }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
    resetting = await createAccount(token, 'shots-reset', 'e2e-Shots-Pass-1')
    takenPhone = (await findAccount(token, demo.organization)).phone
  },
})

const dialog = (page: Page) => page.locator('[role=dialog]')

/**
 * The screen stays mounted from one shot to the next, so each starts by
 * closing a dialog left open and applying the search it needs.
 */
async function prepare(page: Page, search: string) {
  if (await dialog(page).count()) {
    await page.keyboard.press('Escape')
    await dialog(page).waitFor({ state: 'detached' })
  }
  const box = page.locator('input[type=search]')
  if ((await box.inputValue()) !== search) {
    await box.fill(search)
    await box.press('Enter')
  }
  await page.locator('.users tbody tr').filter({ hasText: search }).first().waitFor()
}

shootScreens('users', bench, [
  {
    name: 'pending',
    path: () => '/admin/users?status=pending',
    ready: '.users tbody tr',
    show: (page) => prepare(page, ''),
  },
  {
    name: 'new-user',
    path: () => '/admin/users',
    ready: '.users tbody tr',
    show: async (page) => {
      await prepare(page, '')
      await page.locator('.users__head button').click()
      const form = dialog(page)
      await form.locator('select[name=role]').selectOption('company')
      await form.locator('[name=organization_name]').fill('شركة النيل للتجارة')
      await form.locator('[name=name]').fill('هبة عثمان')
      await form.locator('[name=phone]').fill(takenPhone)
      await form.locator('[name=password]').fill('e2e-Shots-Pass-2')
      await form.locator('[name=email]').fill('hiba.osman@example.com')
      await form.locator('button[type=submit]').click()
      await form.locator('.field-error').waitFor()
    },
  },
  {
    name: 'reset',
    path: () => '/admin/users?status=active',
    ready: '.users tbody tr',
    show: async (page) => {
      await prepare(page, resetting.email)
      await page.locator('.users tbody tr').filter({ hasText: resetting.email }).locator('button').last().click()
      await dialog(page).locator('button[type=submit]').click()
      await dialog(page).locator('.temporary__password').waitFor()
    },
  },
])

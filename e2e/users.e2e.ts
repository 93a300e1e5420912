// The users screen against the real server: a pending account approved; an
// account suspended with a reason while it is signed in elsewhere, after which
// its requests are refused; an employee offered nothing on an admin's row; a
// new account whose phone is taken, corrected and created; a password reset
// whose temporary password signs in. Each test makes or uses accounts that no
// other test touches.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { API, demo, freshPage } from './harness'
import { seriousFindings, signInAs, useAdminPage } from './frame-helpers'
import { createAccount, findAccount, fresh, showAccount, signIn } from './users-helpers'

const bench = useAdminPage()
let page: Page
let token: string

beforeAll(() => {
  ;({ page, token } = bench)
})

const dialog = () => page.getByRole('dialog')
const password = 'e2e-Users-Pass-2201'

describe('users administration', () => {
  it('approves a pending account from the pending filter', async () => {
    const row = await showAccount(page, demo.pending, '?status=pending')
    expect(await page.getByRole('combobox', { name: 'Status' }).inputValue()).toBe('pending')
    expect(await seriousFindings(page)).toEqual([])
    expect(await row.getByRole('button').allInnerTexts()).toEqual(
      expect.arrayContaining(['Approve', 'Reject', 'Reset password']),
    )
    await row.getByRole('button', { name: 'Approve' }).click()
    // Approved, it leaves the pending list.
    await row.waitFor({ state: 'detached' })
    expect((await findAccount(token, demo.pending)).status).toBe('active')
  })

  it('suspends a signed-in account with a reason; its next request is refused', async () => {
    const account = await createAccount(token, 'suspend', password)
    const session = await signIn(account.email, password)
    expect(session.status).toBe(200)
    const me = () =>
      fetch(`${API}/me`, { headers: { Authorization: `Bearer ${session.data!.access_token}`, 'Accept-Language': 'en' } })
    expect((await me()).status).toBe(200)

    const row = await showAccount(page, account.email)
    await row.getByRole('button', { name: 'Suspend' }).click()
    // Titled with the account's name.
    await page.getByRole('dialog', { name: account.name }).waitFor()
    const confirm = dialog().getByRole('button', { name: 'Confirm' })
    expect(await confirm.isDisabled()).toBe(true)
    await dialog().getByLabel('Reason').fill('Documents expired')
    expect(await seriousFindings(page)).toEqual([])
    await confirm.click()
    await dialog().waitFor({ state: 'detached' })
    await row.getByText('Suspended').waitFor()
    expect(await row.getByRole('button').allInnerTexts()).toEqual(['Approve', 'Reset password'])

    // Suspension ends the account's sessions: its token is refused at once.
    expect((await me()).status).toBe(401)
  })

  it('signed in as the employee, an admin row offers no action, an organization row does', async () => {
    const { page: employeePage } = await freshPage(bench.browser)
    try {
      await signInAs(employeePage, demo.employee)
      await employeePage.waitForURL(/#\/en\/admin$/)
      const adminRow = await showAccount(employeePage, demo.admin)
      expect(await adminRow.getByRole('button').count()).toBe(0)
      const organizationRow = await showAccount(employeePage, demo.organization)
      expect(await organizationRow.getByRole('button', { name: 'Reset password' }).count()).toBe(1)
    } finally {
      await employeePage.context().close()
    }
  })

  it('a new organization whose phone is taken shows the error at the phone; corrected, it is created and listed', async () => {
    const taken = await createAccount(token, 'taken', password)
    const contact = fresh('new-org')
    await showAccount(page, taken.email)
    await page.getByRole('button', { name: 'New user' }).click()
    await dialog().waitFor()
    await dialog().getByLabel('Role').selectOption('organization')
    await dialog().getByLabel('Organization name').fill('Kassala Relief')
    await dialog().getByLabel('Name', { exact: true }).fill('Hiba Osman')
    await dialog().getByLabel('Phone').fill(taken.phone)
    await dialog().getByLabel('Password').fill(password)
    await dialog().getByLabel('Email').fill(contact.email)
    await dialog().getByRole('button', { name: 'Create' }).click()

    const phoneField = dialog().locator('label').filter({ has: page.getByLabel('Phone') })
    await phoneField.getByRole('alert').filter({ hasText: 'Already used' }).waitFor()
    expect(await dialog().locator('.field-error').count()).toBe(1)
    expect(await seriousFindings(page)).toEqual([])

    await dialog().getByLabel('Phone').fill(contact.phone)
    await dialog().getByRole('button', { name: 'Create' }).click()
    await dialog().waitFor({ state: 'detached' })

    const row = await showAccount(page, contact.email)
    expect(await row.locator('td').allInnerTexts()).toEqual([
      'Hiba Osman\nKassala Relief',
      `${contact.phone}\n${contact.email}`,
      'Organization',
      'Active',
      expect.stringContaining('Change to company'),
    ])
  })

  it('a reset password is shown once and signs the person in', async () => {
    const account = await createAccount(token, 'reset', password)
    const row = await showAccount(page, account.email)
    await row.getByRole('button', { name: 'Reset password' }).click()
    await dialog().waitFor()
    await dialog().getByText('Did you confirm this person by phone?', { exact: false }).waitFor()
    await dialog().getByRole('button', { name: 'Confirm' }).click()
    const shown = dialog().locator('.temporary__password')
    await shown.waitFor()
    const temporary = (await shown.textContent())!.trim()
    expect(temporary.length).toBeGreaterThanOrEqual(8)
    expect(await dialog().getByRole('button').count()).toBe(0)
    expect(await seriousFindings(page)).toEqual([])

    expect((await signIn(account.email, password)).status).not.toBe(200)
    expect((await signIn(account.email, temporary)).status).toBe(200)

    await page.keyboard.press('Escape')
    await dialog().waitFor({ state: 'detached' })
    await row.getByRole('button', { name: 'Reset password' }).click()
    await dialog().waitFor()
    expect(await dialog().locator('.temporary__password').count()).toBe(0)
    await dialog().getByRole('button', { name: 'Cancel' }).click()
  })
})

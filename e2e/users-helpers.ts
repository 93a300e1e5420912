// Shared steps of the users screen's end-to-end tests: accounts of their own
// for each test, signing in with any password, and the screen's rows.
import type { Page } from 'playwright-core'
import { API, type LoginResult } from './harness'
import { api, type Paged } from './orders-helpers'
import { open } from './frame-helpers'

export interface Account {
  id: string
  name: string
  email: string
  phone: string
  role: string
  organization_type?: string | null
  status: string
}

let made = 0

/** A fresh Sudanese phone number and e-mail address for an account of this run. */
export function fresh(label: string): { phone: string; email: string } {
  made += 1
  const digits = String((Date.now() * 10 + made) % 100_000_000).padStart(8, '0')
  return { phone: `+2499${digits}`, email: `${label}-${digits}@example.com` }
}

/** An account created by staff through the API; a vehicle partner unless told. */
export async function createAccount(token: string, label: string, password: string, role = 'vehicle_partner'): Promise<Account> {
  const contact = fresh(label)
  await api(token, 'POST', '/users', { role, name: `E2E ${label}`, password, ...contact })
  return findAccount(token, contact.email)
}

/** The account with the e-mail address, as the users list gives it. */
export async function findAccount(token: string, email: string): Promise<Account> {
  const { data } = await api<Paged<Account>>(token, 'GET', `/users?page=1&q=${encodeURIComponent(email)}`)
  const found = data.find((account) => account.email === email)
  if (!found) throw new Error(`no account ${email}`)
  return found
}

/** Signs in through the API with any password; the answer's status and body. */
export async function signIn(email: string, password: string): Promise<{ status: number; data?: LoginResult }> {
  const answer = await fetch(`${API}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'Accept-Language': 'en' },
    body: JSON.stringify({ email, password }),
  })
  const body = (await answer.json()) as { data?: LoginResult }
  return { status: answer.status, data: body.data }
}

/** Opens the users screen searched for the text (Enter applies it), and waits for the row that holds it. */
export async function showAccount(page: Page, text: string, query = '') {
  await open(page, `/en/admin/users${query}`)
  await page.locator('.users table').waitFor()
  await page.getByRole('searchbox').fill(text)
  await page.getByRole('searchbox').press('Enter')
  // The whole text: admin@… is also part of suspended.admin@….
  const row = page.locator('tbody tr').filter({ has: page.getByText(text, { exact: true }) })
  await row.waitFor()
  return row
}

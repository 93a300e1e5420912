// Notifications against the real server: a message sent through the public
// contact form reaches the admin as a new notification, which opened leads to
// the messages tab, is marked read and lowers the bell by one; "Mark all read"
// brings the bell to 0 at once; switching to Arabic reloads the texts in
// Arabic. Each state passes the accessibility scan.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { API } from './harness'
import { open, seriousFindings, useAdminPage } from './frame-helpers'
import { api } from './orders-helpers'

interface Notice {
  id: number
  text: string
  read: boolean
  link: string
}
interface NoticePage {
  data: Notice[]
  unread: number
}

const bench = useAdminPage({ viewport: { width: 1280, height: 900 } })
let page: Page
let token: string

beforeAll(() => {
  ;({ page, token } = bench)
})

const unread = async () => (await api<NoticePage>(token, 'GET', '/notifications?per_page=1')).unread
const bell = () => page.locator('a.bell')
const cards = () => page.locator('.notice-card')
const readAll = () => page.getByRole('button', { name: 'Mark all read' })

async function showNotices(lang = 'en') {
  await open(page, `/${lang}/admin/notifications`)
  await cards().first().waitFor()
}

describe('notifications', () => {
  it('a contact message reaches the admin; opening it goes to the messages, marks it read and lowers the bell', async () => {
    const before = await unread()
    expect(before).toBeGreaterThan(0)
    const sent = await fetch(`${API}/public/contact`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'Accept-Language': 'en' },
      body: JSON.stringify({ name: 'Sara Hamid', phone: '+249912000111', message: 'Please call me about a truck.' }),
    })
    expect(sent.status).toBe(204)
    expect(await unread()).toBe(before + 1)

    await showNotices()
    await expect.poll(() => bell().getAttribute('aria-label')).toBe(`Notifications (${before + 1})`)
    const newest = cards().first()
    expect(await newest.innerText()).toContain('Sara Hamid')
    expect(await newest.innerText()).toContain('New')
    expect(await seriousFindings(page)).toEqual([])

    const [stored] = (await api<NoticePage>(token, 'GET', '/notifications?page=1')).data
    expect(stored!.link).toBe('/admin/content?tab=messages')
    await newest.click()
    await page.waitForURL((url) => url.hash === '#/en/admin/content?tab=messages')
    await expect.poll(() => bell().getAttribute('aria-label')).toBe(`Notifications (${before})`)
    const [after] = (await api<NoticePage>(token, 'GET', '/notifications?page=1')).data
    expect(after).toMatchObject({ id: stored!.id, read: true })
  })

  it('"Mark all read" takes the bell to 0 without waiting for its poll, and goes away', async () => {
    expect(await unread()).toBeGreaterThan(0)
    await showNotices()
    await readAll().waitFor()
    await readAll().click()
    await readAll().waitFor({ state: 'detached' })
    expect(await bell().getAttribute('aria-label')).toBe('Notifications (0)')
    expect(await page.locator('.notice-card--unread').count()).toBe(0)
    expect(await unread()).toBe(0)
    expect(await seriousFindings(page)).toEqual([])
  })

  it('switching to Arabic reloads the list in Arabic', async () => {
    await showNotices()
    const english = await cards().first().innerText()
    await page.locator('.lang-switch').click()
    await page.waitForURL((url) => url.hash === '#/ar/admin/notifications')
    await expect.poll(() => cards().first().innerText()).not.toBe(english)
    expect(await cards().first().innerText()).toMatch(/[\u0600-\u06ff]/)
    expect(await page.locator('html').getAttribute('dir')).toBe('rtl')
    expect(await seriousFindings(page)).toEqual([])
  })
})

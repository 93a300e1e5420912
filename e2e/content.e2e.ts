// Site content against the real server: a page published in one language is
// refused at the field and saved once both are there, then shows on the public
// site; a team member added with a photo is listed and its photo is served; a
// message marked read loses its button for good. Every tab passes the scan.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { ORIGIN } from './harness'
import { open, seriousFindings, useAdminPage } from './frame-helpers'
import { api, pictureSize, pngPhoto, storedFile } from './orders-helpers'

const bench = useAdminPage({ viewport: { width: 1280, height: 900 } })
let page: Page
let token: string

beforeAll(() => {
  ;({ page, token } = bench)
})

/** The visible tab panel. */
const panel = () => page.locator('[role=tabpanel]:visible')

async function openTab(tab: string, ready: string) {
  await open(page, `/en/admin/content?tab=${tab}`)
  await panel().locator(ready).first().waitFor()
}

interface PublicPage {
  title_ar: string
  title_en: string
  body_en: string
}

interface Member {
  id: string
  name_en: string
  photo_file_id: string | null
  photo_url: string | null
}

/** The field's box (label, control, error) of the named control. */
const fieldOf = (form: Locator, name: string) => form.locator('.field').filter({ has: page.locator(`[name=${name}]`) })

describe('site content edited by staff', () => {
  it.each([
    ['pages', '.pages-tab__page'],
    ['team', '.crud-list__row'],
    ['faqs', '.crud-list__row'],
    ['contacts', 'form'],
    ['messages', '.messages-tab__message'],
  ])('the %s tab shows its records and passes the accessibility scan', async (tab, ready) => {
    await openTab(tab, ready)
    expect(await seriousFindings(page)).toEqual([])
  })

  it('a page published with only Arabic is refused at the English field; with English it is saved and public', async () => {
    await openTab('pages', '.pages-tab__page')
    const card = panel().locator('.pages-tab__page').filter({ has: page.locator('summary', { hasText: /^Delete account/ }) })
    await card.locator('summary').click()
    const form = card.locator('form')
    await form.getByLabel('Title (Arabic)').fill('حذف الحساب')
    await form.getByLabel('Text (Arabic)').fill('أرسل طلب الحذف من صفحة حسابك.')
    await form.getByLabel('Title (English)').fill('')
    await form.getByLabel('Text (English)').fill('')
    await form.getByLabel('Published').check()
    await form.getByRole('button', { name: 'Save' }).click()
    await fieldOf(form, 'title_en').getByRole('alert').filter({ hasText: 'Fill both languages before publishing' }).waitFor()
    expect(await seriousFindings(page)).toEqual([])
    expect((await fetch(`${ORIGIN}/api/v1/public/content/delete-account`)).status).toBe(404)

    await form.getByLabel('Title (English)').fill('Delete your account')
    await form.getByLabel('Text (English)').fill('Send the request from your account page.')
    await form.getByRole('button', { name: 'Save' }).click()
    await form.getByRole('status').filter({ hasText: 'Saved.' }).waitFor()
    // The list reloaded: the section now says it is published.
    await card.locator('summary', { hasText: 'Delete account · Published' }).waitFor()

    const shown = await api<PublicPage>(token, 'GET', '/public/content/delete-account')
    expect(shown).toMatchObject({
      title_ar: 'حذف الحساب',
      title_en: 'Delete your account',
      body_en: 'Send the request from your account page.',
    })
  })

  it('a team member added with a photo is listed and the photo is served', async () => {
    await openTab('team', '.crud-list__row')
    await panel().getByRole('button', { name: 'Add' }).click()
    const dialog = page.getByRole('dialog', { name: 'Add' })
    await dialog.waitFor()
    expect(await dialog.getByLabel('Order').inputValue()).toBe('0')
    await dialog.getByLabel('Name (Arabic)').fill('نور الهدى')
    await dialog.getByLabel('Name (English)').fill('Nour Elhuda')
    await dialog.getByLabel('Title (Arabic)').fill('مسؤولة العمليات')
    await dialog.getByLabel('Title (English)').fill('Operations lead')
    await dialog.getByLabel('Order').fill('7')
    await dialog.getByLabel('Published').check()
    await dialog.getByLabel('Photo').setInputFiles({ name: 'nour.png', mimeType: 'image/png', buffer: pngPhoto(80, 60) })
    expect(await seriousFindings(page)).toEqual([])
    await dialog.getByRole('button', { name: 'Save' }).click()
    await dialog.waitFor({ state: 'detached' })
    await panel().locator('.crud-list__title', { hasText: /^Nour Elhuda$/ }).waitFor()

    const members = await api<Member[]>(token, 'GET', '/content/team')
    const added = members.find((member) => member.name_en === 'Nour Elhuda')!
    expect(added.photo_file_id).toMatch(/^[0-9A-Za-z]{26}$/)
    expect(pictureSize(await storedFile(token, added.photo_file_id!))).toEqual({ type: 'png', width: 80, height: 60 })
    // Published: the public list carries an address that anyone may open.
    const everyone = await api<Member[]>(token, 'GET', '/public/team')
    const listed = everyone.find((member) => member.id === added.id)!
    const photo = await fetch(ORIGIN + listed.photo_url!)
    expect(photo.status).toBe(200)
    expect(pictureSize(Buffer.from(await photo.arrayBuffer()))).toMatchObject({ width: 80, height: 60 })

    // Editing without choosing a file keeps the photo.
    const row = panel().locator('.crud-list__row').filter({ hasText: /^Nour Elhuda/ })
    await row.getByRole('button', { name: 'Edit' }).click()
    const edit = page.getByRole('dialog', { name: 'Edit' })
    await edit.getByLabel('Title (English)').fill('Head of operations')
    await edit.getByRole('button', { name: 'Save' }).click()
    await edit.waitFor({ state: 'detached' })
    const changed = (await api<Member[]>(token, 'GET', '/content/team')).find((member) => member.id === added.id)!
    expect(changed.photo_file_id).toBe(added.photo_file_id)
  })

  it('marking a message read takes its button away, and it stays away after a reload', async () => {
    await openTab('messages', '.messages-tab__message')
    const unread = panel().locator('.messages-tab__message').filter({ has: page.getByRole('button', { name: 'Mark read' }) })
    const before = await unread.count()
    expect(before).toBeGreaterThan(0)
    const first = unread.first()
    const sender = (await first.locator('strong').textContent())!
    await first.getByRole('button', { name: 'Mark read' }).click()
    await expect.poll(() => unread.count()).toBe(before - 1)
    const card = panel().locator('.messages-tab__message').filter({ has: page.locator('strong', { hasText: sender }) })
    expect(await card.getByRole('button', { name: 'Mark read' }).count()).toBe(0)

    await page.reload()
    await panel().locator('.messages-tab__message').first().waitFor()
    expect(await unread.count()).toBe(before - 1)
    expect(await card.getByRole('button', { name: 'Mark read' }).count()).toBe(0)
  })
})

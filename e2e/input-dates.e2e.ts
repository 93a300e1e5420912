// The console's own date and file boxes in a real browser, on Arabic screens:
// a date typed in Arabic digits reaches the server as YYYY-MM-DD, the box
// shows dd/mm/yyyy and names a date before its limit in the catalogue's words,
// the calendar picks a day, and a file box speaks the catalogue and names the file.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { open, seriousFindings, useAdminPage } from './frame-helpers'
import { khartoumDate } from './fleet-helpers'
import { pngPhoto } from './orders-helpers'
import { shownDate } from './reports-helpers'

const bench = useAdminPage()
let page: Page
let errors: string[]

beforeAll(() => {
  ;({ page, errors } = bench)
})

/** A text in Arabic-Indic digits, as an Arabic keyboard types it. */
const arabicDigits = (text: string) => text.replace(/\d/g, (digit) => String.fromCharCode(0x0660 + Number(digit)))

/** A fresh fleet request form: from the list, so no box keeps what an earlier test typed. */
async function openFleetForm() {
  await open(page, '/ar/admin/fleet')
  await page.locator('.fleet-row').first().waitFor()
  await open(page, '/ar/admin/fleet/new')
  const form = page.locator('form.fleet-form')
  await form.waitFor()
  return form
}

describe('a date box on an Arabic screen', () => {
  it('sends a range typed in Arabic digits as YYYY-MM-DD and shows it dd/mm/yyyy once left', async () => {
    await open(page, '/ar/admin/reports')
    await page.locator('.report-table').waitFor()
    const from = page.locator('input[name=from]')
    expect(await from.getAttribute('dir')).toBe('ltr')
    await from.fill('')
    const asked = page.waitForRequest((request) => request.url().includes('/reports/requests?from=2026-01-02&'))
    await from.pressSequentially(arabicDigits('2/1/2026'))
    await asked
    await from.press('Tab')
    expect(await from.inputValue()).toBe('02/01/2026')
    expect(errors).toEqual([])
  })

  it('names a date before its limit with the limit day first', async () => {
    const start = khartoumDate(70)
    const form = await openFleetForm()
    const startBox = form.locator('input[name=start_date]')
    const endBox = form.locator('input[name=end_date]')
    expect(await startBox.getAttribute('placeholder')).toBe('\u200eيوم\u200e/شهر\u200e/سنة')
    await startBox.fill('')
    await startBox.pressSequentially(arabicDigits(shownDate(start)))
    await endBox.pressSequentially(shownDate(khartoumDate(69)))
    await endBox.press('Tab')
    const endField = form.locator('label:has(input[name=end_date])')
    expect(await endField.getByRole('alert').textContent()).toBe(`اختر ${shownDate(start)} أو تاريخًا بعده`)
    expect(await endBox.evaluate((box: HTMLInputElement) => box.validationMessage)).toBe('too_small')
    expect(await startBox.inputValue()).toBe(shownDate(start))
    expect(await seriousFindings(page)).toEqual([])
  })

  it('opens a calendar in Arabic on the earliest day allowed and picks it with the keyboard', async () => {
    const start = khartoumDate(70)
    const form = await openFleetForm()
    await form.locator('input[name=start_date]').fill(shownDate(start))
    const endField = form.locator('label:has(input[name=end_date])')
    await endField.getByRole('button', { name: 'اختر من التقويم' }).click()
    const calendar = endField.getByRole('dialog', { name: 'اختر من التقويم' })
    await calendar.waitFor()
    await calendar.getByRole('button', { name: 'الشهر التالي' }).waitFor()
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.textContent?.trim()))
      .toBe(String(Number(start.slice(8))))
    expect(await seriousFindings(page)).toEqual([])
    await page.keyboard.press('ArrowLeft') // the next day, right to left
    await page.keyboard.press('ArrowRight')
    await page.keyboard.press('Enter')
    await calendar.waitFor({ state: 'hidden' })
    expect(await form.locator('input[name=end_date]').inputValue()).toBe(shownDate(start))
    expect(await page.evaluate(() => document.activeElement?.getAttribute('name'))).toBe('end_date')
  })
})

describe('a file box on an Arabic screen', () => {
  it('says the catalogue texts, then the chosen file’s name', async () => {
    const form = await openFleetForm()
    const box = form.locator('.file-box')
    const input = box.locator('input[type=file]')
    expect(await box.locator('.file-box__button').textContent()).toContain('اختر ملفًا')
    const name = box.locator(`[id="${await input.getAttribute('aria-describedby')}"]`)
    expect((await name.textContent())?.trim()).toBe('لم يُختر أي ملف')
    expect(await input.getAttribute('accept')).toBe('image/jpeg,image/png,image/webp,application/pdf')
    await input.focus()
    expect(await page.evaluate(() => document.activeElement?.getAttribute('type'))).toBe('file')
    await input.setInputFiles({ name: 'شروط-العقد.png', mimeType: 'image/png', buffer: pngPhoto(64, 48) })
    expect((await name.textContent())?.trim()).toBe('شروط-العقد.png')
    expect(await seriousFindings(page)).toEqual([])
  })
})

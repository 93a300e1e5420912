// Screenshots of the console's date and file boxes in both languages and
// themes: the fleet request form as it opens, with a date before its limit
// named and a file chosen, and with the end date's calendar open.
import { describe, expect, it } from 'vitest'
import { open, seriousFindings, useAdminPage } from './frame-helpers'
import { khartoumDate } from './fleet-helpers'
import { pngPhoto } from './orders-helpers'
import { shownDate } from './reports-helpers'
import { looks, shotsDir } from './shots'

const bench = useAdminPage({
  beforeSignIn: async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 900 })
  },
})
const outDir = shotsDir('input-boxes')

describe.each(looks)('date and file boxes in %s, %s', (lang, theme) => {
  it('a date refused, a file chosen, then the calendar open', async () => {
    const { page } = bench
    await page.emulateMedia({ colorScheme: theme, media: 'screen' })
    // From another screen, so each look starts with a fresh form.
    await open(page, `/${lang}/admin/fleet`)
    await page.locator('.fleet-row').first().waitFor()
    await open(page, `/${lang}/admin/fleet/new`)
    const form = page.locator('form.fleet-form')
    await form.waitFor()
    await form.locator('.date-field').first().scrollIntoViewIfNeeded()
    await page.screenshot({ path: `${outDir}/empty-${lang}-${theme}.png` })
    await form.locator('input[name=start_date]').fill(shownDate(khartoumDate(70)))
    const end = form.locator('input[name=end_date]')
    await end.fill(shownDate(khartoumDate(69)))
    await end.press('Tab')
    await form.locator('input[type=file]').setInputFiles({ name: 'terms.png', mimeType: 'image/png', buffer: pngPhoto(64, 48) })
    await page.mouse.move(0, 0)
    await form.locator('.date-field').first().scrollIntoViewIfNeeded()
    await page.screenshot({ path: `${outDir}/fields-${lang}-${theme}.png` })
    await form.locator('label:has(input[name=end_date]) .date-field__open').click()
    await form.locator('.date-field__calendar table').waitFor()
    await page.waitForTimeout(200)
    await page.screenshot({ path: `${outDir}/calendar-${lang}-${theme}.png` })
    expect(await seriousFindings(page)).toEqual([])
  })
})

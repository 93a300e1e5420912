// The vehicle list and the form with its review card in both languages and
// both themes: screenshots written to e2e/.out/vehicles/ for people to look
// at, and an accessibility scan of each with no serious or critical finding.
import { expect } from 'vitest'
import type { Page } from 'playwright-core'
import { useAdminPage } from './frame-helpers'
import { api } from './orders-helpers'
import { shootScreens } from './shots'

let reviewId: string
let rejectedId: string

const bench = useAdminPage({
  beforeSignIn: async ({ page, token }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
    const first = async (plate: string) =>
      (await api<{ data: { id: string }[] }>(token, 'GET', `/vehicles?page=1&q=${encodeURIComponent(plate)}`)).data[0]!.id
    // A partner's vehicle under review with a driver shows the whole review card; a rejected one its reason.
    reviewId = await first('PRT 4002')
    rejectedId = await first('PRT 4003')
  },
})

async function photoLoaded(page: Page) {
  await expect.poll(() => page.locator('img.vehicle__photo').evaluate((image: HTMLImageElement) => image.complete)).toBe(true)
}

shootScreens(
  'vehicles',
  bench,
  [
    { name: 'list', path: () => '/admin/vehicles', ready: '.vehicle-row' },
    { name: 'review', path: () => `/admin/vehicles/${reviewId}`, ready: 'img.vehicle__photo', show: photoLoaded },
    { name: 'rejected', path: () => `/admin/vehicles/${rejectedId}`, ready: 'img.vehicle__photo', show: photoLoaded },
    { name: 'new', path: () => '/admin/vehicles/new', ready: '.vehicle__form select[name=owner_id] option:nth-child(2)' },
  ],
  'attached',
)

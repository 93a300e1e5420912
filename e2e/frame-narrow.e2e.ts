// Every staff screen at the host window's narrowest (900 px) and at a usual
// width, in both languages: nothing is cut off at the side. The document does
// not scroll sideways, no box spills its content unless it is a sideways
// scroller on purpose, and no text is squeezed to a letter or two a line.
// DV_NARROW_SHOTS=<folder> also writes a full-page screenshot of each screen
// at 900 px there, for people to compare before and after a layout change.
import { mkdirSync } from 'node:fs'
import type { Page } from 'playwright-core'
import { describe, expect, it } from 'vitest'
import { open, useAdminPage } from './frame-helpers'
import { demoRequest } from './fleet-helpers'
import { api, offlineMap, type Paged } from './orders-helpers'
import { bookableVehicle } from './rentals-helpers'
import { showYearReport } from './reports-helpers'
import { langs } from './shots'

const ids: Record<string, string> = {}
const first = async (token: string, path: string) => (await api<Paged<{ id: string }>>(token, 'GET', path)).data[0]!.id

const bench = useAdminPage({
  beforeSignIn: async ({ page, token }) => {
    await offlineMap(page.context())
    ids.order = await first(token, '/delivery-orders?page=1&reports=1')
    ids.vehicle = await first(token, `/vehicles?page=1&q=${encodeURIComponent('PRT 4002')}`)
    ids.fleetOffered = (await demoRequest(token, 'found')).id
    ids.fleetApproved = (await demoRequest(token, 'approved')).id
    const quotes = await api<Paged<{ id: string; quoted: number }>>(token, 'GET', '/quote-requests?page=1&status=open')
    ids.quote = [...quotes.data].sort((a, b) => b.quoted - a.quoted)[0]!.id
    ids.catalog = await first(token, '/catalogs?per_page=100')
    // A product with a long name and a description shows how the catalogue's rows take them.
    await api(token, 'POST', '/products', {
      catalog_id: ids.catalog,
      name: 'كرسي متحرك قابل للطي بمساند ذراع قابلة للإزالة',
      unit: 'unit',
      description: 'Folding steel frame with a padded seat, footrests and brakes; delivered assembled within Khartoum.',
    })
    ids.solutionOffered = await first(token, '/solution-requests?page=1&status=offered')
    ids.solutionRunning = await first(token, '/solution-requests?page=1&status=in_progress')
    ids.rental = await first(token, '/rentals?page=1')
    ids.bookable = (await bookableVehicle(token)).id
  },
})

interface Screen {
  name: string
  path: () => string
  /** An element that is there once the screen shows its data. */
  ready: string
  /** Steps after it is ready, to bring out the widest state of the screen. */
  show?: (page: Page) => Promise<void>
}

const screens: Screen[] = [
  { name: 'dashboard', path: () => '/admin', ready: '.dashboard__mine .chart' },
  { name: 'orders', path: () => '/admin/orders', ready: '.order-row' },
  { name: 'order', path: () => `/admin/orders/${ids.order}`, ready: '.order .summary' },
  { name: 'order-new', path: () => '/admin/orders/new', ready: '.picker__map .leaflet-tile-loaded' },
  { name: 'vehicles', path: () => '/admin/vehicles', ready: '.vehicle-row' },
  { name: 'vehicle', path: () => `/admin/vehicles/${ids.vehicle}`, ready: 'img.vehicle__photo' },
  { name: 'vehicle-new', path: () => '/admin/vehicles/new', ready: '.vehicle__form select[name=owner_id] option:nth-child(2)' },
  { name: 'fleet', path: () => '/admin/fleet', ready: '.fleet-row' },
  { name: 'fleet-new', path: () => '/admin/fleet/new', ready: 'form.fleet-form' },
  { name: 'fleet-offer', path: () => `/admin/fleet/${ids.fleetOffered}`, ready: '.fleet__offer' },
  { name: 'fleet-approved', path: () => `/admin/fleet/${ids.fleetApproved}`, ready: '.fleet__periods .payment-box' },
  { name: 'quotes', path: () => '/admin/quotes', ready: '.quote-row' },
  { name: 'quote-new', path: () => '/admin/quotes/new', ready: '.quote-form select[name=delivery_city_id] option:nth-child(2)' },
  { name: 'quote', path: () => `/admin/quotes/${ids.quote}`, ready: '.compare-quote' },
  { name: 'catalogs', path: () => '/admin/catalogs', ready: '.supplier-card' },
  { name: 'catalog', path: () => `/admin/catalogs/${ids.catalog}`, ready: '.catalog .product-card' },
  { name: 'solutions', path: () => '/admin/solutions', ready: '.solution-row' },
  { name: 'solution-new', path: () => '/admin/solutions/new', ready: '.solution-form select[name=destination_city_id] option:nth-child(2)' },
  { name: 'solution-offered', path: () => `/admin/solutions/${ids.solutionOffered}`, ready: '.solution__offer-form' },
  { name: 'solution-running', path: () => `/admin/solutions/${ids.solutionRunning}`, ready: '.solution__shipments li' },
  { name: 'payments', path: () => '/admin/payments', ready: '.payment' },
  { name: 'earnings', path: () => '/admin/earnings', ready: '.balance' },
  { name: 'users', path: () => '/admin/users', ready: '.users tbody tr' },
  { name: 'users-pending', path: () => '/admin/users?status=pending', ready: '.users tbody tr button.primary' },
  { name: 'content', path: () => '/admin/content', ready: '.pages-tab__page' },
  { name: 'content-team', path: () => '/admin/content?tab=team', ready: '.crud-list__row' },
  { name: 'content-messages', path: () => '/admin/content?tab=messages', ready: '.messages-tab__message' },
  { name: 'settings', path: () => '/admin/settings', ready: '.settings__general form' },
  { name: 'settings-rates', path: () => '/admin/settings?tab=rates', ready: '.rate-card form' },
  { name: 'settings-cities', path: () => '/admin/settings?tab=cities', ready: '.settings__panel--cities .crud-list__row' },
  { name: 'reports-requests', path: () => '/admin/reports', ready: '.report-table', show: (page) => showYearReport(page, 'requests') },
  { name: 'reports-revenue', path: () => '/admin/reports', ready: '.report-table', show: (page) => showYearReport(page, 'revenue') },
  { name: 'audit', path: () => '/admin/audit-log', ready: '.audit tbody tr' },
  { name: 'notifications', path: () => '/admin/notifications', ready: '.notice-card' },
  { name: 'rentals', path: () => '/admin/rentals', ready: '.rental-row' },
  { name: 'rental', path: () => `/admin/rentals/${ids.rental}`, ready: '.rental__head' },
  { name: 'booking', path: () => `/vehicles/${ids.bookable}`, ready: 'form.booking-form' },
  { name: 'account', path: () => '/account', ready: '.account__head' },
]

/**
 * What is cut off at the side, one line each: the document's own sideways
 * scrolling, boxes whose content spills out of them (the innermost only: the
 * spill shows in every box around it too), sideways scrollers other than a
 * table's or without the table's sign of more on the hidden side, and text
 * squeezed so narrow that a line holds a letter or two. Runs in the page.
 */
function sidewaysClipping(): string[] {
  const found: string[] = []
  const name = (element: Element) => {
    const parts: string[] = []
    for (let at: Element | null = element; at && at !== document.body && parts.length < 3; at = at.parentElement) {
      const classes = [...at.classList].filter((token) => !token.startsWith('p-') && !token.startsWith('data-v'))
      parts.unshift(at.tagName.toLowerCase() + classes.slice(0, 2).map((token) => `.${token}`).join(''))
    }
    const text = (element.textContent ?? '').replace(/\s+/g, ' ').trim()
    return `${parts.join(' > ')} "${text.length > 40 ? `${text.slice(0, 40)}…` : text}"`
  }
  // Hidden on purpose: text for screen readers only, boxes not drawn.
  const unseen = (element: Element) =>
    !element.checkVisibility({ visibilityProperty: true }) || element.closest('.visually-hidden, .leaflet-container') !== null

  const root = document.documentElement
  if (root.scrollWidth > root.clientWidth) found.push(`document scrolls sideways by ${root.scrollWidth - root.clientWidth}px`)

  const spilling = [...document.body.querySelectorAll('*')].filter((element) => {
    if (!(element instanceof HTMLElement) || unseen(element)) return false
    if (element.scrollWidth <= element.clientWidth + 1) return false
    const style = getComputedStyle(element)
    if (['auto', 'scroll'].includes(style.overflowX)) {
      // A table may scroll sideways when its wrapper marks the side with more (the start is on the right in Arabic).
      const start = Math.abs(element.scrollLeft) > 1
      const end = element.scrollWidth - element.clientWidth - Math.abs(element.scrollLeft) > 1
      const wanted = [start && 'start', end && 'end'].filter(Boolean).join(' ')
      const shown = element.closest('.data-table')?.getAttribute('data-more')
      if (shown !== wanted) found.push(`scrolls sideways ${shown == null ? 'unmarked' : `marked "${shown}"`}, has more at "${wanted}": ${name(element)}`)
      return false
    }
    // Controls scroll their own value; text cut with an ellipsis is meant.
    return style.textOverflow !== 'ellipsis' && !element.matches('input, select, textarea')
  })
  for (const element of spilling) {
    if (spilling.some((other) => other !== element && element.contains(other))) continue
    found.push(`spills ${element.scrollWidth - element.clientWidth}px: ${name(element)}`)
  }

  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT)
  const squeezed = new Set<Element>()
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent!.trim()
    const parent = node.parentElement!
    if (text.length <= 8 || squeezed.has(parent) || unseen(parent)) continue
    const range = document.createRange()
    range.selectNodeContents(node)
    const box = range.getBoundingClientRect()
    const style = getComputedStyle(parent)
    const em = parseFloat(style.fontSize)
    const line = parseFloat(style.lineHeight) || em * 1.55
    if (box.width < 4 * em && box.height > 2.5 * line) {
      squeezed.add(parent)
      found.push(`squeezed to ${Math.round(box.width)}px wide: ${name(parent)}`)
    }
  }
  return found
}

const shotsFolder = process.env.DV_NARROW_SHOTS
if (shotsFolder) mkdirSync(shotsFolder, { recursive: true })

describe.each([900, 1280])('at %i px', (width) => {
  describe.each(langs)('in %s', (lang) => {
    it.each(screens)('$name: nothing cut off at the side', async ({ name, path, ready, show }) => {
      const { page } = bench
      await page.setViewportSize({ width, height: 800 })
      await open(page, `/${lang}${path()}`)
      await page.locator(`html[lang=${lang}]`).waitFor({ state: 'attached' })
      await page.locator(ready).first().waitFor({ state: 'attached' })
      await show?.(page)
      if (shotsFolder && width === 900) await page.screenshot({ path: `${shotsFolder}/${name}-${lang}.png`, fullPage: true })
      expect(await page.evaluate(sidewaysClipping)).toEqual([])
    })
  })
})

describe('a table wider than its frame at 900 px', () => {
  it.each(langs)('in %s starts at the first column and shades the side with more, as it scrolls', async (lang) => {
    const { page } = bench
    await page.setViewportSize({ width: 900, height: 800 })
    await open(page, `/${lang}/admin/audit-log`)
    await page.locator(`html[lang=${lang}]`).waitFor({ state: 'attached' })
    const frame = page.locator('.audit .data-table')
    await frame.locator('tbody tr').first().waitFor()
    const scroller = frame.locator('.data-table__scroll')
    const edges = async () => {
      const [box, first] = await Promise.all([scroller.boundingBox(), frame.locator('th').first().boundingBox()])
      return lang === 'ar' ? box!.x + box!.width - (first!.x + first!.width) : first!.x - box!.x
    }
    expect(await edges()).toBe(0)
    expect(await frame.getAttribute('data-more')).toBe('end')

    // Scrolled to the far end: towards the left in Arabic.
    await scroller.evaluate((box) => box.scrollBy({ left: (document.dir === 'rtl' ? -1 : 1) * box.scrollWidth }))
    await expect.poll(() => frame.getAttribute('data-more')).toBe('start')
    await scroller.evaluate((box) => box.scrollBy({ left: (document.dir === 'rtl' ? 1 : -1) * 40 }))
    await expect.poll(() => frame.getAttribute('data-more')).toBe('start end')
  })
})

it('no screen reported a script error or a content-policy violation on the way', () => {
  expect(bench.errors).toEqual([])
})

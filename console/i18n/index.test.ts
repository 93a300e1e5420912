// The catalogue service as screens use it: the real instance with its fallback
// chain, placeholders, the literal, and lists read as wholes.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { hasKey, i18n, locales, readList, type Locale } from './index'
import arSource from './ar.json?raw'

const { t, tm, rt, locale, getLocaleMessage, setLocaleMessage } = i18n.global

afterEach(() => {
  locale.value = 'ar'
  vi.restoreAllMocks()
})

/** Runs `check` with `key` removed from the Arabic catalogue, then puts it back. */
function withoutArabic(key: string, check: () => void) {
  const original = getLocaleMessage('ar')
  const changed = JSON.parse(arSource) as Record<string, unknown>
  const path = key.split('.')
  const last = path.pop() as string
  const parent = path.reduce((node, name) => node[name] as Record<string, unknown>, changed)
  delete parent[last]
  setLocaleMessage('ar', changed as typeof original)
  try {
    check()
  } finally {
    setLocaleMessage('ar', original)
  }
}

describe('language', () => {
  it('starts in Arabic, and every text changes when the language does', () => {
    expect(locales).toEqual(['ar', 'en'])
    expect(t('auth.signIn')).toBe('دخول')
    locale.value = 'en'
    expect(t('auth.signIn')).toBe('Sign in')
  })
})

describe('fallback chain', () => {
  it('a key the Arabic catalogue lacks shows the English text', () => {
    withoutArabic('orders.title', () => {
      expect(t('orders.title')).toBe('Shipments')
      expect(hasKey('orders.title')).toBe(false)
      locale.value = 'en'
      expect(hasKey('orders.title')).toBe(true)
    })
  })

  it('a list the Arabic catalogue lacks is read from English', () => {
    withoutArabic('help.paymentSteps', () => {
      expect(readList('help.paymentSteps')[1]).toBe('Transfer the amount from your bank.')
    })
  })

  it.each(locales)('a key both catalogues lack shows as itself (%s)', (language: Locale) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    locale.value = language
    expect(t('orders.status.no_such_status')).toBe('orders.status.no_such_status')
    expect(warn).toHaveBeenCalledOnce()
  })

  it('testing a key answers for keys and not for lists or unknown codes', () => {
    expect(hasKey('errors.fields.too_heavy')).toBe(true)
    expect(hasKey('errors.fields.not_multiple_of')).toBe(false)
    expect(hasKey('errors.fields')).toBe(false)
  })
})

describe('placeholders and the literal', () => {
  it.each([
    ['en', 'quotes.answered', { quoted: 2, invited: 5 }, '2 of 5 have quoted'],
    ['ar', 'quotes.answered', { quoted: 2, invited: 5 }, '2 من 5 أرسلوا أسعارهم'],
    ['en', 'app.stale', { time: '14:05' }, 'No connection. Showing data from 14:05'],
    ['ar', 'app.stale', { time: '14:05' }, 'لا يوجد اتصال. البيانات المعروضة من 14:05'],
    ['en', 'site.title', {}, 'Dunvelo | Logistics in Sudan'],
    ['ar', 'site.title', {}, 'دنفيلو | خدمات لوجستية في السودان'],
  ] as const)('%s %s', (language: Locale, key, values, shown) => {
    locale.value = language
    expect(t(key, values)).toBe(shown)
  })
})

describe('lists', () => {
  it.each(locales)('a list reads as a whole, item by item (%s)', (language: Locale) => {
    locale.value = language
    const steps = readList('help.paymentSteps')
    expect(steps).toHaveLength(4)
    expect(steps).toEqual(steps.map((_, index) => t(`help.paymentSteps.${index}`)))
  })

  it('a list of records reads as a whole and by index keys', () => {
    locale.value = 'en'
    const steps = tm('home.steps') as unknown as Record<'title' | 'text', Parameters<typeof rt>[0]>[]
    expect(steps.map((step) => rt(step.title))).toEqual(steps.map((_, index) => t(`home.steps.${index}.title`)))
    expect(rt(steps[0]!.text)).toBe(t('home.steps.0.text'))
  })

  it('an unknown list reads as empty', () => {
    expect(readList('help.noSuchList')).toEqual([])
  })
})

describe('loading on demand', () => {
  /** A console that has loaded nothing yet (the module's own fresh instance). */
  async function freshCatalogues() {
    vi.resetModules()
    return (await import('./index')) as typeof import('./index')
  }

  it('loads only the catalogue asked for, once however often it is asked', async () => {
    const fresh = await freshCatalogues()
    await Promise.all([fresh.loadCatalogue('ar'), fresh.loadCatalogue('ar')])
    expect(fresh.i18n.global.t('auth.signIn')).toBe('دخول')
    expect(fresh.i18n.global.getLocaleMessage('en')).toEqual({})
  })

  it('fetches English on the first text Arabic lacks, and shows it once there', async () => {
    const fresh = await freshCatalogues()
    const { t, getLocaleMessage, setLocaleMessage } = fresh.i18n.global
    await fresh.loadCatalogue('ar')
    const arabic = getLocaleMessage('ar')
    const orders: Record<string, unknown> = { ...arabic.orders }
    delete orders.title
    setLocaleMessage('ar', { ...arabic, orders } as typeof arabic)

    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(t('orders.title')).toBe('orders.title')
    await fresh.loadCatalogue('en')
    expect(t('orders.title')).toBe('Shipments')
    expect(warn).not.toHaveBeenCalled()
  })
})

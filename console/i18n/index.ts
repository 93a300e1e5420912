import { createI18n, type VueMessageType } from 'vue-i18n'
import { lazyChunk } from '@/core/app/chunks'

export type Locale = 'ar' | 'en'

/** Both catalogues have this shape (a test holds them to the same keys). */
type Catalogue = typeof import('./en.json')

/** Arabic first: it is the default and the language of the first start. */
export const locales: Locale[] = ['ar', 'en']

/**
 * Messages are precompiled by the build and interpreted without `eval`, so the
 * console runs under a content security policy that forbids it and ships no
 * message compiler. Each catalogue is a chunk of its own: only the display
 * language is loaded at start.
 */
export const i18n = createI18n<[Catalogue], Locale, false>({
  legacy: false,
  locale: 'ar' satisfies Locale,
  fallbackLocale: 'en' satisfies Locale,
  // Filled by loadCatalogue.
  messages: {} as Record<Locale, Catalogue>,
  missing: (locale: string, key: string) => {
    // English stands in for a text the display language lacks; it is fetched
    // on the first such miss, and the texts on screen follow once it is there.
    if (locale !== 'en') void loadCatalogue('en').catch(() => undefined)
    // English is the last language tried: a key it lacks too shows as itself.
    else if (import.meta.env.DEV && loaded.has('en')) console.warn(`No text for the key "${key}"`)
    return key
  },
  // Falling back to English is intended, not a fault worth a warning.
  fallbackWarn: false,
  warnHtmlMessage: false,
})

const sources: Record<Locale, () => Promise<{ default: Catalogue }>> = {
  ar: lazyChunk(() => import('./ar.json')),
  en: lazyChunk(() => import('./en.json')),
}
const loads = new Map<Locale, Promise<void>>()
const loaded = new Set<Locale>()

/** Loads a catalogue once; a failed load is tried again by the next call. */
export function loadCatalogue(locale: Locale): Promise<void> {
  let load = loads.get(locale)
  if (!load) {
    load = sources[locale]().then(({ default: messages }) => {
      i18n.global.setLocaleMessage(locale, messages)
      loaded.add(locale)
    })
    load.catch(() => loads.delete(locale))
    loads.set(locale, load)
  }
  return load
}

/**
 * Whether the current language itself has a text under `key`, without falling
 * back to English (vue-i18n's `te` without a locale walks the fallback chain).
 */
export function hasKey(key: string): boolean {
  const { te, locale } = i18n.global
  return te(key, locale.value)
}

/** The list under `key` in the current language (else English), each item rendered as text. */
export function readList(key: string): string[] {
  const { tm, rt, locale } = i18n.global
  const list: unknown = tm(key)
  if (Array.isArray(list)) return list.map((item: VueMessageType) => rt(item))
  if (locale.value !== 'en') void loadCatalogue('en').catch(() => undefined)
  return []
}

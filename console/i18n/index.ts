import { createI18n, type VueMessageType } from 'vue-i18n'
import ar from './ar.json'
import en from './en.json'

export type Locale = 'ar' | 'en'

/** Arabic first: it is the default and the language of the first start. */
export const locales: Locale[] = ['ar', 'en']

/**
 * Messages are compiled without `eval` (precompiled by the build, or by
 * vue-i18n's just-in-time compiler, which builds message functions from an AST),
 * so the console runs under a content security policy that forbids it.
 */
export const i18n = createI18n({
  legacy: false,
  locale: 'ar' satisfies Locale,
  fallbackLocale: 'en' satisfies Locale,
  messages: { ar, en },
  // English is the last language tried: a key it lacks too shows as itself.
  missing: (locale: string, key: string) => {
    if (import.meta.env.DEV && locale === 'en') console.warn(`No text for the key "${key}"`)
    return key
  },
  // Falling back to English is intended, not a fault worth a warning.
  fallbackWarn: false,
  warnHtmlMessage: false,
})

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
  const { tm, rt } = i18n.global
  const list: unknown = tm(key)
  return Array.isArray(list) ? list.map((item: VueMessageType) => rt(item)) : []
}

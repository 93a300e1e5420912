import { createI18n } from 'vue-i18n'
import ar from './ar.json'
import en from './en.json'

export type Locale = 'ar' | 'en'

/** Arabic first: it is the default and the language of the first start. */
export const locales: Locale[] = ['ar', 'en']

/**
 * Messages are plain strings compiled on first use by vue-i18n's JIT compiler,
 * which builds message functions from an AST without `eval`, so the console
 * runs under a content security policy that forbids it.
 */
export const i18n = createI18n({
  legacy: false,
  locale: 'ar' satisfies Locale,
  fallbackLocale: 'en' satisfies Locale,
  messages: { ar, en },
  // A key missing in both languages shows as itself.
  missing: (_locale: string, key: string) => key,
  // Falling back to English is intended, not a fault worth a warning.
  fallbackWarn: false,
  missingWarn: import.meta.env.DEV,
  warnHtmlMessage: false,
})

/** The list under `key` in the current language (else English), each item rendered as text. */
export function readList(key: string): string[] {
  const { tm, rt } = i18n.global
  const list: unknown = tm(key)
  return Array.isArray(list) ? list.map((item: string) => rt(item)) : []
}

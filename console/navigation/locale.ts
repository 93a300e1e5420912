// The interface language: catalogues, document language and direction, and the
// language remembered for addresses that carry none.
import { i18n, type Locale } from '@/i18n'
import { readStored, writeStored } from '@/core/store'

const LANG_KEY = 'dv_lang'

export function setLocale(lang: Locale): void {
  i18n.global.locale.value = lang
  document.documentElement.lang = lang
  document.documentElement.dir = lang === 'ar' ? 'rtl' : 'ltr'
}

/** A refused write keeps the previous language; the address still decides this one. */
export function rememberLanguage(lang: Locale): void {
  writeStored(LANG_KEY, lang)
}

/** The language of the last navigation; Arabic when none was stored. */
export function storedLanguage(): Locale {
  return readStored(LANG_KEY) === 'en' ? 'en' : 'ar'
}

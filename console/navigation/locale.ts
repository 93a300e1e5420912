// The interface language: catalogues, document language and direction, and the
// language remembered for addresses that carry none.
import { i18n, loadCatalogue, type Locale } from '@/i18n'
import { readStored, writeStored } from '@/core/store'

const LANG_KEY = 'dv_lang'

/** Switches once the language's catalogue is there, so no screen shows keys for texts. */
export async function setLocale(lang: Locale): Promise<void> {
  await loadCatalogue(lang)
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

/** The language of the first screen: the address's, else the stored one (as the catch-all route decides). */
export function startLanguage(hash: string = location.hash): Locale {
  const segment = /^#\/(ar|en)(?=[/?]|$)/.exec(hash)?.[1]
  return segment === 'ar' || segment === 'en' ? segment : storedLanguage()
}

// The access guard, run before every navigation (redirect targets included).
import type { RouteLocationNormalized, RouteLocationRaw } from 'vue-router'
import type { Locale } from '@/i18n'
import { isActiveAccount, type AccountFacts } from '@/model/roles'
import { rememberLanguage, setLocale } from './locale'
import './access'

export interface GuardSession {
  currentUser(): AccountFacts | null
  /** Renews from the stored refresh token; may reject when the server cannot be reached. */
  refreshSession(): Promise<boolean>
}

export function createGuard(session: GuardSession) {
  return async (to: RouteLocationNormalized): Promise<true | RouteLocationRaw> => {
    const lang: Locale = to.params.lang === 'en' ? 'en' : 'ar'
    await setLocale(lang)
    rememberLanguage(lang)

    // A failed renewal counts as nobody signed in; offline it may still have
    // put the cached user in place.
    if (!session.currentUser()) await session.refreshSession().catch(() => false)

    // The innermost record with a rule decides, so a screen's own roles replace its area's.
    const rule = to.matched.findLast((record) => record.meta.access)?.meta.access
    if (!rule) return true

    const user = session.currentUser()
    if (!user) return { name: 'login', params: { lang }, query: { next: to.fullPath } }
    if (rule !== 'signed-in' && (!isActiveAccount(user) || !(rule as readonly string[]).includes(user.role))) {
      return { name: 'account', params: { lang } }
    }
    return true
  }
}

// The console's router: the route table, the access guard and scrolling to the top.
import { createRouter, createWebHashHistory, type Router, type RouterHistory } from 'vue-router'
import { i18n } from '@/i18n'
import { currentUser, refreshSession, setSignInNavigation } from '@/core/session'
import { routes } from './routes'
import { createGuard, type GuardSession } from './guard'

export function createConsoleRouter(history: RouterHistory, session: GuardSession): Router {
  const router = createRouter({
    history,
    routes,
    // Back and forward too: every screen starts at its top.
    scrollBehavior: () => ({ top: 0 }),
  })
  router.beforeEach(createGuard(session))
  return router
}

/** The router of the running console: fragment addresses, the real session. */
export function createAppRouter(): Router {
  const router = createConsoleRouter(createWebHashHistory(), {
    currentUser: () => currentUser.value,
    refreshSession,
  })
  setSignInNavigation(() => router.push({ name: 'login', params: { lang: i18n.global.locale.value } }))
  return router
}

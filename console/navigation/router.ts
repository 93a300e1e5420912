// The console's router: the route table, the access guard and scrolling to the top.
import { watch } from 'vue'
import {
  createRouter,
  createWebHashHistory,
  isNavigationFailure,
  NavigationFailureType,
  type Router,
  type RouterHistory,
} from 'vue-router'
import { i18n } from '@/i18n'
import { currentUser, refreshSession, setSignInNavigation } from '@/core/session'
import { ChunkUnreachable } from '@/core/app/chunks'
import { offline, unreachableScreen } from '@/core/app/status'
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
  retryUnreachableScreens(router)
  return router
}

/**
 * A screen whose code cannot be loaded (the server that serves it went away)
 * leaves the offline notice in place of any screen, not the previous one under
 * the new address; the first answer of the server loads it again.
 */
export function retryUnreachableScreens(router: Router): () => void {
  const removers = [
    router.onError((error, to) => {
      if (!(error instanceof ChunkUnreachable)) return
      unreachableScreen.value = to.fullPath
      offline.value = true
    }),
    // Shown, or the screen already on show asked for again.
    router.afterEach((_to, _from, failure) => {
      if (!failure || isNavigationFailure(failure, NavigationFailureType.duplicated)) unreachableScreen.value = null
    }),
    watch(offline, (isOffline) => {
      if (!isOffline && unreachableScreen.value !== null) void router.replace(unreachableScreen.value).catch(() => undefined)
    }),
  ]
  return () => removers.forEach((remove) => remove())
}

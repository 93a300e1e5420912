// The console's router: the route table, the access guard and scrolling to the top.
import { createRouter, type Router, type RouterHistory } from 'vue-router'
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

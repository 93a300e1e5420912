// The console's start-up, in the order the session needs: hooks before any
// request, the desktop set-up run to its end before the router is attached,
// and nothing drawn until the first navigation (with its session renewal) is done.
import { createApp, watchEffect } from 'vue'
import { i18n, loadCatalogue } from '@/i18n'
import { startLanguage } from '@/navigation/locale'
import { createAppRouter } from '@/navigation/router'
import { hooks } from '../hooks'
import { responseCache } from '../cache'
import { offline, outdated } from './status'
import { followSystemTheme } from './theme'
import App from '@/App.vue'

export interface BootSteps {
  /** Started right after the hooks; runs for the life of the program. */
  startOfflineProbe?: () => void
  /** Inside the host: the desktop set-up, awaited; outside it returns at once. */
  desktopSetUp?: () => Promise<void>
}

export async function boot(steps: BootSteps = {}): Promise<void> {
  hooks.headers = {}
  hooks.inApp = true
  hooks.staffOnly = true
  hooks.cache = responseCache
  hooks.outdated = () => {
    outdated.value = true
  }
  hooks.online = (reachable) => {
    offline.value = !reachable
  }
  steps.startOfflineProbe?.()
  // Fetched while the desktop set-up runs; the first navigation waits for it.
  void loadCatalogue(startLanguage()).catch(() => undefined)

  const router = createAppRouter()
  followSystemTheme()
  watchEffect(() => document.documentElement.toggleAttribute('data-offline', offline.value))

  try {
    await steps.desktopSetUp?.()
  } catch {
    // The steps of the set-up that ran before the failure stay in effect.
  }

  const app = createApp(App).use(router).use(i18n)
  await router.isReady().catch(() => undefined)
  app.mount('#app')
}

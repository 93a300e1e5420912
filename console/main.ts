// Minimal boot, in the order the application root needs: hooks before the
// router (whose first navigation renews the session and may fall back to the
// cached user), then the catalogues, and mounting only after that navigation.
import { createApp } from 'vue'
import { hooks } from '@/core/hooks'
import { responseCache } from '@/core/cache'
import { i18n } from '@/i18n'
import { createAppRouter } from '@/navigation/router'
import App from './App.vue'

hooks.inApp = true
hooks.staffOnly = true
hooks.cache = responseCache

const router = createAppRouter()
const app = createApp(App).use(router).use(i18n)
void router.isReady().finally(() => app.mount('#app'))

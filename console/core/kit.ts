// The component kit, loaded with the first screen that shows one of its
// pieces, never at start. A screen imports the pieces from here and calls
// useKit() in its set-up; the kit attaches itself to the app on that first call.
//
// The theme holds the design tokens of the pieces exported here and of no
// other, so its styles grow only with what the screens use. A piece that
// renders another (a Dialog with its own header shows a close Button) needs
// that one's tokens as well.
import { getCurrentInstance } from 'vue'
import PrimeVue from 'primevue/config'
import { definePreset, palette } from '@primeuix/themes'
import base from '@primeuix/themes/aura/base'
import dialog from '@primeuix/themes/aura/dialog'
import { darkSelector } from './app/theme'

export { default as Dialog } from 'primevue/dialog'

const preset = definePreset(base, {
  semantic: { primary: palette('#770303') },
  components: { dialog },
})

/** Attaches the kit to the app of the calling component, once per app. */
export function useKit(): void {
  const app = getCurrentInstance()?.appContext.app
  if (!app || app.config.globalProperties.$primevue) return
  app.use(PrimeVue, { theme: { preset, options: { darkModeSelector: darkSelector, cssLayer: false } } })
}

// Light or dark after the system's colour-scheme preference, followed live.
import { definePreset, palette } from '@primeuix/themes'
import Aura from '@primeuix/themes/aura'

export const darkSelector = '[data-theme="dark"]'

/** The component kit's theme: primary shades generated from the brand red. */
export const kitTheme = {
  preset: definePreset(Aura, { semantic: { primary: palette('#770303') } }),
  options: { darkModeSelector: darkSelector, cssLayer: false },
}

export function followSystemTheme(query: MediaQueryList = matchMedia('(prefers-color-scheme: dark)')): void {
  const apply = () => {
    document.documentElement.dataset.theme = query.matches ? 'dark' : 'light'
  }
  apply()
  query.addEventListener('change', apply)
}

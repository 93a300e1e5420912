// Light or dark after the system's colour-scheme preference, followed live.

/** The document's theme attribute; the component kit's dark mode keys on it too. */
export const darkSelector = '[data-theme="dark"]'

export function followSystemTheme(query: MediaQueryList = matchMedia('(prefers-color-scheme: dark)')): void {
  const apply = () => {
    document.documentElement.dataset.theme = query.matches ? 'dark' : 'light'
  }
  apply()
  query.addEventListener('change', apply)
}

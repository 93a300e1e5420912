// Screenshots of an area's screens in both languages and both themes, written
// to e2e/.out/<area>/ for people to look at, each with an accessibility scan
// that must find nothing serious or critical.
import { mkdirSync } from 'node:fs'
import type { Page } from 'playwright-core'
import { describe, expect, it } from 'vitest'
import { repoRoot } from './harness/paths'
import { open, seriousFindings, type AdminPage } from './frame-helpers'

export const langs = ['ar', 'en'] as const
export const themes = ['light', 'dark'] as const
/** Every language with every theme, as [lang, theme]. */
export const looks = langs.flatMap((lang) => themes.map((theme) => [lang, theme] as const))

/** The folder of an area's screenshots, made when missing. */
export function shotsDir(area: string): string {
  const dir = `${repoRoot}e2e/.out/${area}`
  mkdirSync(dir, { recursive: true })
  return dir
}

export interface Screen {
  name: string
  /** The screen's address after the language; asked once the data is set up. */
  path: () => string
  /** An element that is there once the screen shows its data. */
  ready: string
  /** Steps after the screen is ready and before the screenshot, to show more of it. */
  show?: (page: Page) => Promise<void>
}

/**
 * A test for each screen in each language and theme: a full-page screenshot
 * `<name>-<lang>-<theme>.png` and an accessibility scan. `readyState` 'attached'
 * serves screens whose ready element need not be visible, such as an option.
 */
export function shootScreens(
  area: string,
  bench: AdminPage,
  screens: Screen[],
  readyState: 'attached' | 'visible' = 'visible',
): void {
  const outDir = shotsDir(area)
  describe.each(looks)(`${area} in %s, %s`, (lang, theme) => {
    it.each(screens)('$name: screenshot and accessibility', async ({ name, path, ready, show }) => {
      const { page } = bench
      await page.emulateMedia({ colorScheme: theme, media: 'screen' })
      await open(page, `/${lang}${path()}`)
      await page.locator(ready).first().waitFor({ state: readyState })
      await show?.(page)
      await page.waitForTimeout(200)
      await page.screenshot({ path: `${outDir}/${name}-${lang}-${theme}.png`, fullPage: true })
      expect(await seriousFindings(page)).toEqual([])
    })
  })
}

// Build of the staff console.
//
// The page lives at console/assets/index.html among the files that are served
// unchanged, so Vite's root is console/assets: the page is the build input and
// loads the app entry console/main.ts through the `@/` alias. The build also
// copies that folder unchanged (fonts, img/, favicon.svg, robots.txt) as its
// public folder; the built page then replaces the raw copy of itself in dist/.
// The dev server serves the root's files itself and has no public folder, so
// the page is always answered transformed.
// Output goes to dist/ at the repository root, read by the host's file table
// and by the server's --console option; relative asset addresses (base './')
// work both at the server's `/` and on the host's own scheme.
import { fileURLToPath, URL } from 'node:url'
import { readFileSync } from 'node:fs'
import type { UserConfigFnObject } from 'vite'
import vue from '@vitejs/plugin-vue'
import VueI18nPlugin from '@intlify/unplugin-vue-i18n/vite'

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))
const { version } = JSON.parse(readFileSync(here('./package.json'), 'utf8')) as { version: string }

/** Origin of the platform server; the host's CMake uses the same default. */
export const serverOrigin = process.env.DV_SERVER_ORIGIN || 'http://127.0.0.1:8787'

/** Address template of the map tiles; the host's CMake uses the same default. */
export const tileUrl = process.env.DV_TILE_URL || 'https://tile.openstreetmap.org/{z}/{x}/{y}.png'

const config: UserConfigFnObject = ({ command }) => ({
  root: here('./console/assets'),
  publicDir: command === 'build' ? here('./console/assets') : false,
  base: './',
  plugins: [
    vue(),
    // The catalogues are precompiled to message trees that vue-i18n's runtime
    // interprets without eval; the message compiler is not shipped.
    VueI18nPlugin({
      include: [here('./console/i18n/**/*.json')],
      runtimeOnly: true,
      dropMessageCompiler: true,
      compositionOnly: true,
      // No <i18n-t> or v-t in the screens: leave them out.
      fullInstall: false,
      strictMessage: false,
    }),
  ],
  resolve: {
    alias: { '@': here('./console') },
  },
  define: {
    'import.meta.env.DV_SERVER_ORIGIN': JSON.stringify(serverOrigin),
    'import.meta.env.DV_TILE_URL': JSON.stringify(tileUrl),
    'import.meta.env.DV_APP_VERSION': JSON.stringify(version),
  },
  build: {
    outDir: here('./dist'),
    emptyOutDir: true,
  },
})

export default config

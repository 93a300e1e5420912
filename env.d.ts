/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Origin of the platform server, fixed at build time (DV_SERVER_ORIGIN). */
  readonly DV_SERVER_ORIGIN: string
  /** Address template of the map tiles ({z}/{x}/{y}), fixed at build time (DV_TILE_URL). */
  readonly DV_TILE_URL: string
  /** Version of the console, from package.json. */
  readonly DV_APP_VERSION: string
}

interface ImportMeta {
  readonly env: ImportMetaEnv
}

declare module '*.vue' {
  import type { DefineComponent } from 'vue'
  const component: DefineComponent<object, object, unknown>
  export default component
}

// What the application root shows above every route, one of each per window.
import { shallowRef } from 'vue'

/** True while the latest request got no answer. */
export const offline = shallowRef(false)

/** Set once this version may no longer be used; stays set for the run. */
export const outdated = shallowRef(false)

/** Installs the downloaded update and restarts; set by the update flow. */
export const updateAction = shallowRef<(() => Promise<void>) | null>(null)

/** The address whose screen could not be loaded; shown again once the server answers. */
export const unreachableScreen = shallowRef<string | null>(null)

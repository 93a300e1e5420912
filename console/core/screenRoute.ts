// The route as one screen sees it. The router's route is shared: as a screen
// is left, its watchers run once more with the next screen's address, whose
// query and id belong to that screen. Those runs are skipped here.
import { watch } from 'vue'
import { useRoute } from 'vue-router'

export function useScreenRoute() {
  const route = useRoute()
  const screen = route.name
  /** False once the address is another screen's, while this one is being left. */
  const shown = () => route.name === screen

  /** `watch` on what the screen reads from the route, skipping the run that comes with leaving it. */
  function watchWhileShown<T>(
    source: () => T,
    callback: (now: T, before: T | undefined) => unknown,
    options: { immediate?: boolean } = {},
  ): void {
    watch(
      source,
      (now, before) => {
        if (shown()) void callback(now, before)
      },
      options,
    )
  }

  return { route, shown, watchWhileShown }
}

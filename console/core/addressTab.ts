// The open tab of a tabbed screen, kept in the address's `tab` so that going
// back or reloading shows it again; any other value opens the first tab.
import { computed, type WritableComputedRef } from 'vue'
import { useRouter } from 'vue-router'
import { useScreenRoute } from './screenRoute'

export function useAddressTab<K extends string>(tabs: readonly K[]): WritableComputedRef<K> {
  const { route, shown } = useScreenRoute()
  const router = useRouter()
  return computed<K>({
    get: () => tabs.find((tab) => tab === route.query.tab) ?? tabs[0]!,
    set: (chosen) => {
      // A choice made while leaving the screen does not follow to the next one.
      if (shown()) void router.replace({ query: { ...route.query, tab: chosen } })
    },
  })
}

// After a move to another screen, focus goes to that screen's heading so a
// keyboard or screen-reader user starts there. The first screen keeps the
// browser's focus, and a change of query only (filters, pages) keeps focus
// where it is, so typing in a search box is never interrupted.
import { nextTick, watch, type Ref } from 'vue'
import { useRoute } from 'vue-router'
import { focusHeading } from '@/core/focus'

export function focusHeadingOnScreenChange(main: Readonly<Ref<HTMLElement | null>>): void {
  const route = useRoute()
  watch(
    () => route.path,
    async () => {
      await nextTick()
      if (main.value) focusHeading(main.value)
    },
  )
}

import { describe, expect, it } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { defineComponent } from 'vue'
import { useScreenRoute } from './screenRoute'
import { answer, freshScreenEachTest, mountRoutes } from './testing'

freshScreenEachTest()

describe('useScreenRoute', () => {
  // The other route shows the same component, so the screen is still there to see its address.
  it('runs the watcher while the screen is shown, not for an address of another screen', async () => {
    const seen: unknown[] = []
    let shown = () => true
    const Screen = defineComponent({
      setup() {
        const screen = useScreenRoute()
        shown = screen.shown
        screen.watchWhileShown(() => screen.route.query.q, (q) => void seen.push(q), { immediate: true })
        return () => null
      },
    })
    const routes = [
      { path: '/:lang/things', name: 'things', component: Screen },
      { path: '/:lang/other', name: 'other', component: Screen },
    ]
    const { router } = await mountRoutes(routes, '/en/things?q=a', () => answer(200, {}))
    await router.push('/en/things?q=b')
    await flushPromises()
    expect(shown()).toBe(true)
    await router.push('/en/other?q=c')
    await flushPromises()
    expect(seen).toEqual(['a', 'b'])
    expect(shown()).toBe(false)
  })
})

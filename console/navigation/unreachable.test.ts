// A screen whose code cannot be loaded: the offline notice instead of any
// screen, and the screen loaded again once the server answers.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { lazyChunk } from '@/core/app/chunks'
import { offline, unreachableScreen } from '@/core/app/status'
import { retryUnreachableScreens } from './router'

const Screen = { render: () => 'screen' }

const stops: (() => void)[] = []

afterEach(() => {
  stops.splice(0).forEach((stop) => stop())
  offline.value = false
  unreachableScreen.value = null
})

/** A router whose /lazy screen fails to load `failures` times, then loads. */
function routerWithFailingScreen(failures: number) {
  const load = vi.fn(async () => {
    if (load.mock.calls.length <= failures) throw new TypeError('Failed to fetch dynamically imported module')
    return Screen
  })
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/here', component: Screen },
      { path: '/lazy', component: lazyChunk(load) },
    ],
  })
  stops.push(retryUnreachableScreens(router))
  return { router, load }
}

describe('a screen that cannot be loaded', () => {
  it('shows no screen and the offline notice, then loads once the server answers', async () => {
    const { router, load } = routerWithFailingScreen(1)
    await router.push('/here')
    await expect(router.push('/lazy?x=1')).rejects.toThrow()
    expect([unreachableScreen.value, offline.value]).toEqual(['/lazy?x=1', true])

    offline.value = false
    await vi.waitFor(() => expect(router.currentRoute.value.fullPath).toBe('/lazy?x=1'))
    expect(unreachableScreen.value).toBeNull()
    expect(load).toHaveBeenCalledTimes(2)
  })

  it('stays unreachable while loads keep failing, and any screen shown clears it', async () => {
    const { router } = routerWithFailingScreen(2)
    await router.push('/here')
    await expect(router.push('/lazy')).rejects.toThrow()
    offline.value = false
    await vi.waitFor(() => expect(offline.value).toBe(true))
    expect(unreachableScreen.value).toBe('/lazy')

    // The screen already under the router, asked for again, shows again.
    await router.push('/here')
    expect(unreachableScreen.value).toBeNull()
  })

  it('leaves other navigation errors alone', async () => {
    const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/:p', component: Screen }] })
    stops.push(retryUnreachableScreens(router))
    router.beforeEach(() => {
      throw new Error('a fault')
    })
    await expect(router.push('/x')).rejects.toThrow('a fault')
    expect([unreachableScreen.value, offline.value]).toEqual([null, false])
  })
})

// Shared set-up of the order screens' tests: a router with the screens' routes
// and a signed-in user.
import { flushPromises, mount } from '@vue/test-utils'
import { RouterView, createMemoryHistory, createRouter, type RouteRecordRaw } from 'vue-router'
import { defineComponent, h, type Component } from 'vue'
import { i18n } from '@/i18n'
import { startSession } from '@/core/session'
import { Blank, fakeServer, type Handler, user } from '@/core/testing'

export async function mountScreen(screen: Component, address: string, handler: Handler, role = 'admin', props = {}) {
  return mountRoutes(
    [
      { path: '/:lang/admin/orders', name: 'admin-orders', component: screen },
      { path: '/:lang/admin/orders/new', name: 'admin-order-new', component: screen, props },
      { path: '/:lang/admin/orders/:id', name: 'admin-order', component: screen },
      { path: '/:lang/admin/solutions/:id', name: 'admin-solution', component: Blank },
      { path: '/:lang/orders', name: 'orders', component: screen },
      { path: '/:lang/orders/new', name: 'order-new', component: screen, props },
      { path: '/:lang/orders/:id', name: 'order', component: screen },
      { path: '/:lang/estimate', name: 'estimate', component: screen, props: { estimate: true } },
    ],
    address,
    handler,
    role,
  )
}

/** Any screens' routes, at the address, for a user of the role; `role` null: nobody signed in. */
export async function mountRoutes(
  routes: RouteRecordRaw[],
  address: string,
  handler: Handler,
  role: string | null = 'admin',
  account: object = {},
) {
  const sent = fakeServer(handler)
  const router = createRouter({ history: createMemoryHistory(), routes })
  if (role) await startSession({ access_token: 'A', user: { ...user('U1', role), ...account } })
  await router.push(address)
  const wrapper = mount({ render: () => h(RouterView) }, { global: { plugins: [router, i18n] }, attachTo: document.body })
  await flushPromises()
  return { wrapper, router, sent }
}

export const t = (key: string) => i18n.global.t(key)

/** Stands in for the payment box, tested on its own: a button that signals an upload. */
export const FakePaymentBox = defineComponent({
  props: { charge: { type: Object, required: true } },
  emits: ['uploaded'],
  setup: (_, { emit }) => () => h('button', { class: 'fake-upload', onClick: () => emit('uploaded') }, 'upload'),
})

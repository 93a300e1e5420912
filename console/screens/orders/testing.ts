// Shared set-up of the order screens' tests: a router with the screens' routes
// and a signed-in user.
import type { Component } from 'vue'
import { Blank, mountRoutes, type Handler } from '@/core/testing'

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

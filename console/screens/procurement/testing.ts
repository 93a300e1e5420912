// Shared set-up of the procurement screens' tests: a router with the screens'
// routes, a signed-in user, and the confirmation dialog answered by a click.
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { RouterView, createMemoryHistory, createRouter } from 'vue-router'
import { h, type Component } from 'vue'
import { i18n } from '@/i18n'
import { startSession } from '@/core/session'
import { Blank, fakeServer, user, type Handler } from '@/core/testing'

export async function mountScreen(screen: Component, address: string, handler: Handler, role = 'admin') {
  const sent = fakeServer(handler)
  const routes = [
    ['/:lang/admin/quotes', 'admin-quotes'],
    ['/:lang/admin/quotes/new', 'admin-quote-new'],
    ['/:lang/admin/quotes/:id', 'admin-quote'],
    ['/:lang/admin/catalogs', 'admin-catalogs', { admin: true }],
    ['/:lang/admin/catalogs/:id', 'admin-catalog'],
    ['/:lang/quotes', 'quotes'],
    ['/:lang/quotes/new', 'quote-new'],
    ['/:lang/quotes/:id', 'quote'],
    ['/:lang/my-catalog', 'my-catalog'],
    ['/:lang/suppliers', 'suppliers'],
    ['/:lang/suppliers/:id', 'supplier'],
  ] as const
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      ...routes.map(([path, name, props]) => ({ path, name, component: screen, props: props ?? false })),
      { path: '/:lang/admin/solutions/:id', name: 'admin-solution', component: Blank },
    ],
  })
  await startSession({ access_token: 'A', user: user('U1', role) })
  await router.push(address)
  const wrapper = mount({ render: () => h(RouterView) }, { global: { plugins: [router, i18n] }, attachTo: document.body })
  await flushPromises()
  return { wrapper, router, sent }
}

export const t = (key: string, values: Record<string, unknown> = {}) => i18n.global.t(key, values)

/** The text of the open confirmation question, or null. */
export function question(): string | null {
  return document.querySelector('.confirm-dialog__question')?.textContent ?? null
}

export async function answerDialog(agree: boolean) {
  await flushPromises()
  const buttons = document.querySelectorAll<HTMLButtonElement>('.confirm-dialog button')
  buttons[agree ? 1 : 0]!.click()
  await flushPromises()
}

export function button(wrapper: VueWrapper, label: string) {
  const found = wrapper.findAll('button').find((candidate) => candidate.text() === label)
  if (!found) throw new Error(`no button ${label}`)
  return found
}

export { pickFile } from '@/screens/payments/testing'

// Test support for the money screens: a router with the routes they link to,
// and the kit's dialog drawn in place so its content can be found.
import { defineComponent, h, type Component } from 'vue'
import { flushPromises, mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import { i18n } from '@/i18n'
import { Blank, fakeServer, type Handler } from '@/core/testing'

const DialogInPlace = defineComponent({
  props: { visible: Boolean, header: { type: String, default: '' } },
  setup(props, { slots }) {
    return () => (props.visible ? h('div', { role: 'dialog' }, [h('h2', props.header), slots.default?.()]) : null)
  },
})

export async function mountScreen(screen: Component, handler: Handler, props: Record<string, unknown> = {}) {
  const sent = fakeServer(handler)
  const router = createRouter({
    history: createMemoryHistory(),
    routes: ['admin-order', 'admin-rental', 'admin-fleet-request', 'admin-solution'].map((name) => ({
      path: `/:lang/admin/${name}/:id`,
      name,
      component: Blank,
    })),
  })
  await router.push('/en/admin/admin-order/x')
  const wrapper = mount(screen, {
    props,
    global: { plugins: [router, i18n], stubs: { Dialog: DialogInPlace } },
  })
  await flushPromises()
  return { wrapper, sent }
}

/** Picks the file in the file field and lets the screen see it. */
export async function pickFile(input: { element: Element; trigger(event: string): Promise<void> }, file: File) {
  // Through a DataTransfer, as the browser does, so the box's own check sees the file.
  const transfer = new DataTransfer()
  transfer.items.add(file)
  ;(input.element as HTMLInputElement).files = transfer.files
  await input.trigger('change')
}

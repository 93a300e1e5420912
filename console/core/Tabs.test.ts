import { describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { defineComponent, h, ref, type Component } from 'vue'
import { i18n, type Locale } from '@/i18n'
import { freshScreenEachTest } from './testing'
import Tabs from './Tabs.vue'

freshScreenEachTest()

const keys = ['a', 'b', 'c', 'd', 'e'] as const

/** Five tabs, each panel holding a field, attached so focus can be read. */
function mountTabs(locale: Locale) {
  i18n.global.locale.value = locale
  const Owner = defineComponent(() => {
    const current = ref<(typeof keys)[number]>('a')
    return () =>
      h(
        // Its typed slots ask for a template; a render function passes them by name.
        Tabs as Component,
        {
          tabs: keys.map((key) => ({ key, label: key.toUpperCase() })),
          label: 'Letters',
          panelClass: 'letters',
          modelValue: current.value,
          'onUpdate:modelValue': (chosen: (typeof keys)[number]) => (current.value = chosen),
        },
        Object.fromEntries(keys.map((key) => [key, () => h('input', { name: key })])),
      )
  })
  return mount(Owner, { global: { plugins: [i18n] }, attachTo: document.body })
}

describe('tabs', () => {
  it.each([
    ['en', 'ArrowRight', 1],
    ['en', 'ArrowLeft', 4],
    ['ar', 'ArrowLeft', 1],
    ['ar', 'ArrowRight', 4],
    ['ar', 'End', 4],
  ] as const)('in %s, %s on the first tab opens tab %i and moves the focus there', async (locale, key, index) => {
    const wrapper = mountTabs(locale)
    const tabs = () => wrapper.findAll('[role=tab]')
    await tabs()[0]!.trigger('keydown', { key })
    await flushPromises()
    expect(tabs()[index]!.attributes('aria-selected')).toBe('true')
    expect(document.activeElement).toBe(tabs()[index]!.element)
    expect(tabs().map((tab) => tab.attributes('tabindex'))).toEqual(tabs().map((_, at) => (at === index ? '0' : '-1')))
  })

  it('keeps every panel drawn, shows the chosen one, ties it to its tab and names it for the owner', async () => {
    const wrapper = mountTabs('en')
    await wrapper.find<HTMLInputElement>('input[name=a]').setValue('typed')
    await wrapper.findAll('[role=tab]')[2]!.trigger('click')
    const panels = wrapper.findAll('[role=tabpanel]')
    expect(panels.map((panel) => panel.isVisible())).toEqual([false, false, true, false, false])
    expect(panels[2]!.attributes('aria-labelledby')).toBe(wrapper.findAll('[role=tab]')[2]!.attributes('id'))
    expect(panels[2]!.classes()).toEqual(expect.arrayContaining(['letters', 'letters--c']))
    expect(wrapper.find<HTMLInputElement>('input[name=a]').element.value).toBe('typed')
  })
})

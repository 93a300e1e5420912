import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { defineComponent, h, nextTick, ref } from 'vue'
import DigitInput from './DigitInput.vue'
import NumberInput from './NumberInput.vue'
import type { NumberLimits } from './number'

function mountDigits(start = '') {
  const text = ref(start)
  const wrapper = mount(
    defineComponent(() => () => h(DigitInput, { modelValue: text.value, 'onUpdate:modelValue': (v: string) => (text.value = v) })),
    { attachTo: document.body },
  )
  return { text, input: wrapper.get('input') }
}

function mountNumber(start: number | '', limits: NumberLimits = {}) {
  const value = ref<number | ''>(start)
  const wrapper = mount(
    defineComponent(
      () => () =>
        h(NumberInput, { ...limits, modelValue: value.value, 'onUpdate:modelValue': (v: number | '') => (value.value = v) }),
    ),
    { attachTo: document.body },
  )
  return { value, input: wrapper.get('input'), element: wrapper.get('input').element }
}

describe('DigitInput', () => {
  it.each([
    ['٠١٢٣-٤٥٦', '0123-456'],
    ['۷۹۹۵۱۷', '799517'],
    ['١٬٢٣٤٫٥', '1234.5'],
    ['AB-12', 'AB-12'],
  ])('%s is shown and held as %s', async (typed, western) => {
    const { text, input } = mountDigits()
    await input.setValue(typed)
    expect([text.value, (input.element as HTMLInputElement).value]).toEqual([western, western])
  })

  it('keeps the caret after the character it followed', async () => {
    const { input } = mountDigits()
    const box = input.element as HTMLInputElement
    box.value = '١٬٢٣'
    box.setSelectionRange(3, 3)
    await input.trigger('input')
    expect([box.value, box.selectionStart]).toEqual(['123', 2])
  })

  it('shows what the screen sets, such as the value stored after a save', async () => {
    const { text, input } = mountDigits('٠٩١')
    text.value = '+249912345678'
    await nextTick()
    expect((input.element as HTMLInputElement).value).toBe('+249912345678')
  })
})

describe('NumberInput', () => {
  it('holds the number typed in Arabic digits', async () => {
    const { value, input } = mountNumber('')
    await input.setValue('٢٥٫٥')
    expect(value.value).toBe(25.5)
    await input.setValue('')
    expect(value.value).toBe('')
  })

  it.each([
    ['0', 'too_small'],
    ['99999999999999', 'too_big'],
    ['1.234', 'not_multiple_of'],
    ['1x', 'invalid_type'],
    ['12.5', ''],
  ])('tells the form check that %s is %j', async (typed, code) => {
    const { input, element } = mountNumber('', { min: 0.01, max: 1_000_000_000, decimals: 2 })
    await input.setValue(typed)
    await nextTick()
    expect(element.validationMessage).toBe(code)
    expect(element.validity.customError).toBe(code !== '')
  })

  it('once left, shows the number as it is held', async () => {
    const { input, element } = mountNumber('')
    await input.setValue('١٥٠٠٫٥٠')
    await input.trigger('change')
    expect(element.value).toBe('1500.5')
  })

  it('shows a value the screen sets and checks it', async () => {
    const { value, element } = mountNumber(5, { max: 10 })
    expect(element.value).toBe('5')
    value.value = 12
    await nextTick()
    await nextTick()
    expect([element.value, element.validationMessage]).toEqual(['12', 'too_big'])
  })
})

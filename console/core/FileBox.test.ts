import { expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { defineComponent, h, nextTick, shallowRef } from 'vue'
import { i18n } from '@/i18n'
import { pickFile } from '@/screens/payments/testing'
import FileBox from './FileBox.vue'

it('names the chosen file in the display language and empties with its model', async () => {
  i18n.global.locale.value = 'ar'
  const model = shallowRef<File | null>(null)
  const Host = defineComponent(() => () =>
    h(FileBox, { name: 'receipt', accept: 'application/pdf', required: true, modelValue: model.value, 'onUpdate:modelValue': (v?: File | null) => (model.value = v ?? null) }),
  )
  const wrapper = mount(Host, { global: { plugins: [i18n] } })
  const input = wrapper.get<HTMLInputElement>('input[type=file]')
  expect(input.attributes()).toMatchObject({ name: 'receipt', accept: 'application/pdf', required: '' })
  const shown = () => wrapper.get(`[id="${input.attributes('aria-describedby')}"]`).text()
  expect(wrapper.get('.file-box__button').text()).toBe('اختر ملفًا')
  expect(shown()).toBe('لم يُختر أي ملف')
  const receipt = new File(['%PDF-1.4'], 'إيصال.pdf', { type: 'application/pdf' })
  await pickFile(input, receipt)
  expect(model.value).toBe(receipt)
  expect(shown()).toBe('إيصال.pdf')
  model.value = null
  await nextTick()
  expect(input.element.value).toBe('')
  expect(shown()).toBe('لم يُختر أي ملف')
})

import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { defineComponent, h, nextTick, ref } from 'vue'
import { i18n } from '@/i18n'
import DateField from './DateField.vue'

function mountField(props: Record<string, unknown> = {}, start = '') {
  const model = ref(start)
  const Host = defineComponent(() => () =>
    h(DateField, { name: 'when', ...props, modelValue: model.value, 'onUpdate:modelValue': (v: string) => (model.value = v) }),
  )
  const wrapper = mount(Host, { global: { plugins: [i18n] } })
  const input = wrapper.get<HTMLInputElement>('input[name=when]')
  return { wrapper, model, input }
}

describe('date field', () => {
  it('shows the model day first and sends what is typed as YYYY-MM-DD, Arabic digits too', async () => {
    const { model, input } = mountField({}, '2027-03-07')
    expect(input.element.value).toBe('07/03/2027')
    expect(input.attributes('dir')).toBe('ltr')
    await input.setValue('٠٥/٠١/٢٠٢٧')
    expect(model.value).toBe('2027-01-05')
    await input.trigger('change')
    expect(input.element.value).toBe('05/01/2027')
    await input.setValue('5/1/20')
    expect(model.value).toBe('')
    expect(input.element.value).toBe('5/1/20')
  })

  it('shows a model set from outside and an emptied one', async () => {
    const { model, input } = mountField({}, '2027-03-07')
    model.value = '2028-02-29'
    await nextTick()
    expect(input.element.value).toBe('29/02/2028')
    model.value = ''
    await nextTick()
    expect(input.element.value).toBe('')
  })

  it.each([
    ['', { required: true }, 'required'],
    ['', {}, ''],
    ['30/02/2027', {}, 'invalid_format'],
    ['04/01/2027', { min: '2027-01-05' }, 'too_small'],
    ['05/01/2027', { min: '2027-01-05' }, ''],
    ['02/01/2027', { max: '2027-01-01' }, 'too_big'],
    ['garbage', { disabled: true }, ''],
  ])('%j with %j is faulty as %j, the code as its message', async (text, props, code) => {
    const { input } = mountField(props)
    await input.setValue(text)
    expect(input.element.validationMessage).toBe(code)
  })

  it('names its fault once left, with the limit day first', async () => {
    i18n.global.locale.value = 'en'
    const { wrapper, input } = mountField({ min: '2027-01-05', max: '2027-02-01' })
    input.element.value = '04/01/2027'
    await input.trigger('input')
    expect(wrapper.find('[role=alert]').exists()).toBe(false)
    await input.trigger('change')
    expect(wrapper.get('[role=alert]').text()).toBe('Choose 05/01/2027 or later')
    await input.setValue('02/02/2027')
    expect(wrapper.get('[role=alert]').text()).toBe('Choose 01/02/2027 or earlier')
    await input.setValue('32/01/2027')
    expect(wrapper.get('[role=alert]').text()).toBe('Write a real date as dd/mm/yyyy')
    await input.setValue('01/02/2027')
    expect(wrapper.find('[role=alert]').exists()).toBe(false)
  })
})

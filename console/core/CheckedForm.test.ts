import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { defineComponent, h, nextTick, ref } from 'vue'
import { i18n } from '@/i18n'
import CheckedForm from './CheckedForm.vue'
import DateField from './DateField.vue'
import Field from './Field.vue'
import NumberInput from './NumberInput.vue'
import { FormRunner, fieldErrorText } from './form'
import { ApiError } from './transport'

beforeEach(() => {
  i18n.global.locale.value = 'en'
})
afterEach(() => {
  i18n.global.locale.value = 'en'
  document.body.innerHTML = ''
})

/** A form of a required name, a price box and a box that checks itself, as a screen draws them. */
function mountForm(start: { name?: string; price?: number | ''; own?: string } = {}) {
  const form = new FormRunner()
  const sent = vi.fn()
  const name = ref(start.name ?? 'Amna')
  const price = ref<number | ''>(start.price ?? 10)
  const wrapper = mount(
    defineComponent(
      () => () =>
        h(CheckedForm, { form, onSubmit: sent }, () => [
          h(Field, { label: 'Name', error: form.fields.name }, () =>
            h('input', { name: 'name', required: true, value: name.value, onInput: (e: Event) => (name.value = (e.target as HTMLInputElement).value) }),
          ),
          h(Field, { label: 'Price', error: form.fields.prices }, () =>
            h(NumberInput, {
              name: 'prices.day',
              min: 0.01,
              max: 1_000_000_000,
              decimals: 2,
              modelValue: price.value,
              'onUpdate:modelValue': (v: number | '') => (price.value = v),
            }),
          ),
          h('input', {
            name: 'own',
            onVnodeMounted: (node) => (node.el as HTMLInputElement).setCustomValidity(start.own ?? ''),
          }),
          h('button', { type: 'submit' }, 'Send'),
        ]),
    ),
    { attachTo: document.body },
  )
  return { form, sent, wrapper }
}

async function submit(wrapper: ReturnType<typeof mountForm>['wrapper']) {
  await wrapper.get('form').trigger('submit')
  await nextTick()
}

describe('CheckedForm', () => {
  it('turns the browser checks off', () => {
    expect(mountForm().wrapper.get('form').attributes()).toHaveProperty('novalidate')
  })

  it('sends a form whose controls pass', async () => {
    const { form, sent, wrapper } = mountForm()
    await submit(wrapper)
    expect(sent).toHaveBeenCalledOnce()
    expect([form.error, form.fields]).toEqual(['', {}])
  })

  it.each([
    ['an empty required text', { name: '' }, { name: 'required' }],
    ['a required text of spaces only', { name: '   ' }, { name: 'required' }],
    ['a price above the limit, also under its top-level member', { price: 99999999999999 }, { 'prices.day': 'too_big', prices: 'too_big' }],
    ['a price of three decimals', { price: 1.234 }, { 'prices.day': 'not_multiple_of', prices: 'not_multiple_of' }],
    ['a control that checks itself', { own: 'invalid_format' }, { own: 'invalid_format' }],
  ])('refuses %s without sending', async (_, start, codes) => {
    const { form, sent, wrapper } = mountForm(start)
    await submit(wrapper)
    expect(sent).not.toHaveBeenCalled()
    expect(form.error).toBe('Check the highlighted fields.')
    expect(form.fields).toEqual(Object.fromEntries(Object.entries(codes).map(([name, code]) => [name, fieldErrorText(code)])))
  })

  it('says it in the current language', async () => {
    i18n.global.locale.value = 'ar'
    const { form, wrapper } = mountForm({ name: '' })
    await submit(wrapper)
    expect([form.error, form.fields.name]).toEqual(['راجع الحقول المشار إليها.', i18n.global.t('errors.fields.required')])
  })

  it.each([
    ['its own check', async (parts: ReturnType<typeof mountForm>) => submit(parts.wrapper)],
    [
      'the server',
      async ({ form }: ReturnType<typeof mountForm>) => {
        await form.run(() => Promise.reject(new ApiError(422, 'VALIDATION', 'Check the highlighted fields.', { 'prices.0.price': 'too_big' })))
        await nextTick()
      },
    ],
  ])('scrolls the first error shown by %s into view and focuses its control', async (_, refuse) => {
    const parts = mountForm({ price: 99999999999999 })
    const scrolled = vi.fn()
    Element.prototype.scrollIntoView = scrolled
    await refuse(parts)
    expect(scrolled).toHaveBeenCalledWith({ block: 'nearest' })
    expect(document.activeElement).toBe(parts.wrapper.get('input[name="prices.day"]').element)
  })

  it('shows a date box refused by its limit in its own words, once, at its field', async () => {
    const form = new FormRunner()
    const date = ref('')
    const wrapper = mount(
      defineComponent(
        () => () =>
          h(CheckedForm, { form }, () => [
            h(Field, { label: 'Paid on', error: form.fields.paid_at }, () =>
              h(DateField, {
                name: 'paid_at',
                min: '2027-01-10',
                modelValue: date.value,
                'onUpdate:modelValue': (value: string) => (date.value = value),
              }),
            ),
          ]),
      ),
      { attachTo: document.body, global: { plugins: [i18n] } },
    )
    const box = wrapper.get('input[name=paid_at]')
    await box.setValue('09/01/2027')
    await box.trigger('change')
    expect(wrapper.findAll('[role=alert]').map((line) => line.text())).toEqual(['Choose 10/01/2027 or later'])
    await wrapper.get('form').trigger('submit')
    await nextTick()
    expect(form.fields.paid_at).toBe('Choose 10/01/2027 or later')
    expect(wrapper.findAll('[role=alert]').map((line) => line.text())).toEqual(['Choose 10/01/2027 or later'])
  })
})

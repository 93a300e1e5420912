import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { h, nextTick } from 'vue'
import { i18n } from '@/i18n'
import { FormRunner, groupError } from './form'
import { ApiError } from './transport'
import Field from './Field.vue'
import Pager from './Pager.vue'

beforeEach(() => {
  i18n.global.locale.value = 'en'
})
afterEach(() => {
  i18n.global.locale.value = 'en'
})

function deferred() {
  let resolve: () => void = () => undefined
  let reject: (error: unknown) => void = () => undefined
  const promise = new Promise<void>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}

describe('FormRunner', () => {
  it('starts empty', () => {
    const form = new FormRunner()
    expect({ ...form }).toEqual({ busy: false, error: '', done: false, stale: false, conflict: false, fields: {} })
  })

  it('is busy while the action runs, then done', async () => {
    const form = new FormRunner()
    const action = deferred()
    const running = form.run(() => action.promise)
    expect([form.busy, form.done]).toEqual([true, false])
    action.resolve()
    expect(await running).toBe(true)
    expect([form.busy, form.done, form.error]).toEqual([false, true, ''])
  })

  it('turns an ApiError into the message and one text per field', async () => {
    const form = new FormRunner()
    const failure = new ApiError(422, 'VALIDATION', 'Check the form', { phone: 'taken', email: 'zzz', name: 'too_long' })
    expect(await form.run(() => Promise.reject(failure))).toBe(false)
    expect(form.error).toBe('Check the form')
    expect(form.fields).toEqual({ phone: 'Already used', email: 'Check this field', name: 'Check this field' })
    expect([form.busy, form.done]).toEqual([false, false])
  })

  it.each([
    ['a list entry', { 'prices.0.price': 'too_big' }, { 'prices.0.price': 'Too long or too large', prices: 'Too long or too large' }],
    ['a record member', { 'driver_prices.day': 'too_small' }, { 'driver_prices.day': 'Too short or too small', driver_prices: 'Too short or too small' }],
    [
      'a member with an error of its own',
      { items: 'too_small', 'items.1.name': 'required' },
      { items: 'Too short or too small', 'items.1.name': 'Required' },
    ],
    [
      'two entries of one member, the first told',
      { 'matches.0.price': 'too_big', 'matches.2.price': 'required' },
      { 'matches.0.price': 'Too long or too large', 'matches.2.price': 'Required', matches: 'Too long or too large' },
    ],
  ])('shows the error of %s under its top-level member too', async (_, codes, texts) => {
    const form = new FormRunner()
    await form.run(() => Promise.reject(new ApiError(422, 'VALIDATION', 'x', codes)))
    expect(form.fields).toEqual(texts)
  })

  it.each([
    ['its own error alone', { items: 'too_small' }, 'Too short or too small'],
    ['nothing while its entries show theirs', { 'items.0.name': 'required' }, ''],
  ])('a list member shows %s', async (_, codes, shown) => {
    const form = new FormRunner()
    await form.run(() => Promise.reject(new ApiError(422, 'VALIDATION', 'x', codes)))
    expect(groupError(form.fields, 'items')).toBe(shown)
  })

  it('shows field texts in the current language, and "check this field" for codes that language lacks', async () => {
    i18n.global.locale.value = 'ar'
    const form = new FormRunner()
    await form.run(() => Promise.reject(new ApiError(422, 'VALIDATION', 'x', { a: 'required', b: 'unknown_code' })))
    expect(form.fields).toEqual({
      a: i18n.global.t('errors.fields.required'),
      b: i18n.global.t('errors.fields.invalid'),
    })
    expect(form.fields.a).not.toBe('Required')
  })

  it.each(['ar', 'en'] as const)('says what to take out of a one-line text the server refused (%s)', async (language) => {
    i18n.global.locale.value = language
    const form = new FormRunner()
    await form.run(() => Promise.reject(new ApiError(422, 'VALIDATION', 'x', { name: 'invalid_chars' })))
    expect(form.fields.name).toBe(
      { ar: 'احذف علامات الجدولة وفواصل الأسطر والرموز الخفية', en: 'Remove tabs, line breaks and hidden characters' }[language],
    )
  })

  it('does not borrow the English text of a code the current catalogue lacks', async () => {
    const { getLocaleMessage, setLocaleMessage } = i18n.global
    const arabic = getLocaleMessage('ar')
    const fields: Record<string, unknown> = { ...arabic.errors.fields }
    delete fields.too_heavy
    setLocaleMessage('ar', { ...arabic, errors: { ...arabic.errors, fields } } as typeof arabic)
    try {
      i18n.global.locale.value = 'ar'
      const form = new FormRunner()
      await form.run(() => Promise.reject(new ApiError(422, 'VALIDATION', 'x', { weight_kg: 'too_heavy' })))
      expect(form.fields.weight_kg).toBe(i18n.global.t('errors.fields.invalid'))
    } finally {
      setLocaleMessage('ar', arabic)
    }
  })

  it('sets no field texts for an offline failure', async () => {
    const form = new FormRunner()
    await form.run(() => Promise.reject(new ApiError(0, 'OFFLINE', 'No connection. Check the internet and try again.')))
    expect(form.error).toBe('No connection. Check the internet and try again.')
    expect(form.fields).toEqual({})
  })

  it('clears the last error and field texts as soon as the next action starts', async () => {
    const form = new FormRunner()
    await form.run(() => Promise.reject(new ApiError(422, 'X', 'Old', { phone: 'taken' })))
    const action = deferred()
    const running = form.run(() => action.promise)
    expect([form.error, form.fields, form.busy]).toEqual(['', {}, true])
    action.resolve()
    await running
  })

  it('clears done when the next action starts', async () => {
    const form = new FormRunner()
    await form.run(async () => undefined)
    const action = deferred()
    const running = form.run(() => action.promise)
    expect(form.done).toBe(false)
    action.reject(new ApiError(500, 'SERVER', 'x'))
    expect(await running).toBe(false)
    expect(form.done).toBe(false)
  })

  it('shows only the latest run when an earlier one ends after it started', async () => {
    const form = new FormRunner()
    const [first, second] = [deferred(), deferred()]
    const firstRun = form.run(() => first.promise)
    const secondRun = form.run(() => second.promise)
    first.reject(new ApiError(500, 'SERVER', 'Old', { phone: 'taken' }))
    expect(await firstRun).toBe(false)
    expect([form.busy, form.error, form.fields]).toEqual([true, '', {}])
    second.resolve()
    expect(await secondRun).toBe(true)
    expect([form.busy, form.error, form.done]).toEqual([false, '', true])
  })

  it('passes any other error on unchanged and is no longer busy', async () => {
    const form = new FormRunner()
    const bug = new TypeError('not an ApiError')
    await expect(form.run(() => Promise.reject(bug))).rejects.toBe(bug)
    expect([form.busy, form.error, form.done]).toEqual([false, '', false])
  })

  it('is observable by a template', async () => {
    const form = new FormRunner()
    const wrapper = mount({ render: () => h('p', String(form.busy)) })
    expect(wrapper.text()).toBe('false')
    const action = deferred()
    const running = form.run(() => action.promise)
    await nextTick()
    expect(wrapper.text()).toBe('true')
    action.resolve()
    await running
  })
})

describe('Field', () => {
  it('holds the label, the input and the error as an alert', () => {
    const wrapper = mount(Field, { props: { label: 'Phone', error: 'Already used' }, slots: { default: '<input id="p">' } })
    const label = wrapper.get('label')
    expect(label.element.firstElementChild?.textContent).toBe('Phone')
    expect(label.find('input').exists()).toBe(true)
    expect(label.get('[role="alert"]').text()).toBe('Already used')
    expect(label.element.lastElementChild?.getAttribute('role')).toBe('alert')
  })

  it.each([undefined, ''])('shows no alert when the error is %j', (error) => {
    const wrapper = mount(Field, { props: { label: 'Phone', error }, slots: { default: '<input>' } })
    expect(wrapper.find('[role="alert"]').exists()).toBe(false)
  })
})

describe('Pager', () => {
  function pager(meta: { total: number; per_page: number } | null, page: number) {
    return mount(Pager, { props: { meta, modelValue: page }, global: { plugins: [i18n] } })
  }

  it.each([
    [null, 1],
    [{ total: 20, per_page: 20 }, 1],
    [{ total: 0, per_page: 20 }, 1],
  ])('draws nothing for %j', (meta, page) => {
    expect(pager(meta, page).html()).not.toContain('button')
  })

  it.each([
    // total, per page, page, previous enabled, next enabled
    [21, 20, 1, false, true],
    [21, 20, 2, true, false],
    [60, 20, 2, true, true],
    [60, 20, 3, true, false],
  ])('total %i by %i on page %i: previous %s, next %s', (total, perPage, page, previous, next) => {
    const buttons = pager({ total, per_page: perPage }, page).findAll('button')
    expect(buttons.map((b) => b.text())).toEqual(['Previous', 'Next'])
    expect(buttons.map((b) => !(b.element as HTMLButtonElement).disabled)).toEqual([previous, next])
  })

  it('moves the page number by one each way', async () => {
    const wrapper = pager({ total: 100, per_page: 20 }, 3)
    const [previous, next] = wrapper.findAll('button')
    await next!.trigger('click')
    await previous!.trigger('click')
    await previous!.trigger('click')
    expect(wrapper.emitted('update:modelValue')).toEqual([[4], [3], [2]])
  })
})

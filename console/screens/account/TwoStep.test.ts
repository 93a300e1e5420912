import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { i18n } from '@/i18n'
import { currentUser, startSession } from '@/core/session'
import { answer, fakeServer, resetCore, user, type SentRequest } from '@/core/testing'
import TwoStep from './TwoStep.vue'

beforeEach(() => resetCore('en'))
afterEach(() => resetCore())

/** What the form shows: its fields, the key, the warning and the button. */
function shown(wrapper: VueWrapper) {
  return {
    password: wrapper.find('input[type=password]').exists(),
    code: wrapper.find('input[autocomplete=one-time-code]').exists(),
    key: wrapper.find('.key').exists() ? wrapper.find('.key').text() : null,
    warning: wrapper.find('.notice--warning').exists(),
    button: wrapper.find('button[type=submit]').text(),
  }
}

async function submitWith(wrapper: VueWrapper, values: { password?: string; code?: string }) {
  if (values.password !== undefined) await wrapper.find('input[type=password]').setValue(values.password)
  if (values.code !== undefined) await wrapper.find('input[autocomplete=one-time-code]').setValue(values.code)
  await wrapper.find('form').trigger('submit')
  await flushPromises()
}

describe('two-step form', () => {
  it('sets up with the password, turns on with the code, then turns off with both', async () => {
    const replies = [
      answer(200, { data: { secret: 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567', uri: 'otpauth://totp/x' } }),
      answer(200, { data: { access_token: 'A2', user: { ...user('U1'), two_step: true } } }),
      answer(200, { data: { ...user('U1'), two_step: false } }),
    ]
    const sent: SentRequest[] = fakeServer(() => replies.shift()!)
    await startSession({ access_token: 'A1', user: user('U1') })
    const wrapper = mount(TwoStep, { global: { plugins: [i18n] } })

    expect(shown(wrapper)).toEqual({ password: true, code: false, key: null, warning: false, button: 'Set up' })
    await submitWith(wrapper, { password: 'pass-word' })
    expect(sent[0]).toMatchObject({ method: 'POST', path: '/me/two-step/setup', body: { password: 'pass-word' } })
    expect(shown(wrapper)).toEqual({
      password: false,
      code: true,
      key: 'ABCD EFGH IJKL MNOP QRST UVWX YZ23 4567',
      warning: true,
      button: 'Turn on',
    })

    await submitWith(wrapper, { code: '123456' })
    expect(sent[1]).toMatchObject({ path: '/me/two-step/enable', body: { code: '123456' } })
    expect(currentUser.value?.two_step).toBe(true)
    expect(shown(wrapper)).toEqual({ password: true, code: true, key: null, warning: true, button: 'Turn off' })
    expect(wrapper.text()).toContain('On')

    await submitWith(wrapper, { password: 'pass-word', code: '654321' })
    expect(sent[2]).toMatchObject({ path: '/me/two-step/disable', body: { password: 'pass-word', code: '654321' } })
    expect(shown(wrapper)).toEqual({ password: true, code: false, key: null, warning: false, button: 'Set up' })
  })

  it('shows a wrong code under the code field and keeps the pending key', async () => {
    const replies = [
      answer(200, { data: { secret: 'ABCDEFGH', uri: 'otpauth://totp/x' } }),
      answer(422, { error: { code: 'VALIDATION', message: 'Check the form.', fields: { code: 'wrong' } } }),
    ]
    fakeServer(() => replies.shift()!)
    await startSession({ access_token: 'A1', user: user('U1') })
    const wrapper = mount(TwoStep, { global: { plugins: [i18n] } })
    await submitWith(wrapper, { password: 'pass-word' })
    await submitWith(wrapper, { code: '000000' })

    expect(wrapper.find('.field-error').text()).toBe('Not correct')
    expect(shown(wrapper)).toMatchObject({ key: 'ABCD EFGH', button: 'Turn on' })
  })
})

import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import { i18n } from '@/i18n'
import { hooks } from '@/core/hooks'
import { currentUser, startSession } from '@/core/session'
import { answer, Blank, fakeServer, type Handler, memoryTokens, resetCore, user } from '@/core/testing'
import Account from './Account.vue'

const t = (key: string) => i18n.global.t(key)

beforeEach(() => resetCore('en'))
afterEach(() => resetCore())

async function mountAccount(who: ReturnType<typeof user>, handler: Handler) {
  const sent = fakeServer(handler)
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/:lang/account', name: 'account', component: Account },
      { path: '/:lang/login', name: 'login', component: Blank },
      { path: '/:lang/help', name: 'help', component: Blank },
    ],
  })
  await router.push('/en/account')
  await startSession({ access_token: 'A', user: who })
  const wrapper = mount(Account, { global: { plugins: [router, i18n] } })
  await flushPromises()
  return { wrapper, router, sent }
}

function setVisible() {
  document.dispatchEvent(new Event('visibilitychange'))
  return flushPromises()
}

describe('account page', () => {
  it.each([
    ['an active admin', user('U1', 'admin'), true],
    ['an employee', user('U1', 'employee'), false],
    ['a pending admin', { ...user('U1', 'admin'), status: 'pending' }, false],
  ])('two-step form for %s: %s', async (_, who, shown) => {
    const { wrapper } = await mountAccount(who, () => answer(200, { data: who }))
    expect(wrapper.find('#two-step-title').exists()).toBe(shown)
    wrapper.unmount()
  })

  it('an unconfirmed address: the notice until the window shows it confirmed, and no look after the page closed', async () => {
    const unconfirmed = { ...user('U1', 'employee'), email_verified: false }
    let confirmed = false
    const { wrapper, sent } = await mountAccount(unconfirmed, () =>
      answer(200, { data: { ...unconfirmed, email_verified: confirmed } }),
    )
    expect(sent.map((request) => request.path)).toEqual(['/me'])
    expect(wrapper.text()).toContain(t('account.confirmEmail'))
    expect(wrapper.text()).not.toContain(t('account.status.active'))

    confirmed = true
    await setVisible()
    expect(wrapper.text()).not.toContain(t('account.confirmEmail'))
    expect(wrapper.text()).toContain(t('account.status.active'))

    // Confirmed: becoming visible asks no more; closed: the listener is gone.
    await setVisible()
    currentUser.value = { ...unconfirmed }
    wrapper.unmount()
    await setVisible()
    expect(sent).toHaveLength(2)
  })

  it('a new address waiting for confirmation: named in a notice with the resend button until confirmed elsewhere', async () => {
    const changing = { ...user('U1', 'employee'), pending_email: 'new@example.com' }
    let confirmed = false
    const { wrapper, sent } = await mountAccount(changing, () =>
      answer(200, { data: confirmed ? { ...changing, email: 'new@example.com', pending_email: null } : changing }),
    )
    const notice = wrapper.find('.confirm')
    expect(notice.text()).toContain(t('auth.verifyTitle'))
    expect(notice.find('strong').text()).toBe('new@example.com')
    expect(wrapper.text()).toContain(t('account.status.active'))
    await notice.find('button').trigger('click')
    await flushPromises()
    expect(sent.map((request) => request.path)).toEqual(['/me', '/me/email/resend'])

    confirmed = true
    await setVisible()
    expect(wrapper.find('.confirm').exists()).toBe(false)
    expect(currentUser.value?.email).toBe('new@example.com')
    wrapper.unmount()
  })

  it('saving the profile sends the three fields, shows "Saved." and the answer becomes the current user', async () => {
    const { wrapper, sent } = await mountAccount(user('U1', 'employee'), (request) =>
      answer(200, { data: { ...user('U1', 'employee'), ...(request.body as object) } }),
    )
    const profile = wrapper.findAll('form')[0]!
    await profile.find('input[type=text]').setValue('New Name')
    await profile.trigger('submit')
    await flushPromises()
    expect(sent[0]).toMatchObject({
      method: 'PATCH',
      path: '/me',
      body: { name: 'New Name', phone: '0912345678', email: 'U1@example.com' },
    })
    expect(profile.find('[role=status]').text()).toBe(t('account.saved'))
    expect(currentUser.value?.name).toBe('New Name')
    expect(wrapper.get('h1').text()).toBe('New Name')
    wrapper.unmount()
  })

  it('a wrong current password shows under its field; a right one renews the session and empties both fields', async () => {
    const replies = [
      answer(422, { error: { code: 'VALIDATION', message: 'Check the form.', fields: { current_password: 'wrong' } } }),
      answer(200, { data: { access_token: 'A2', user: user('U1', 'employee') } }),
    ]
    const { wrapper, sent } = await mountAccount(user('U1', 'employee'), () => replies.shift()!)
    const form = wrapper.findAll('form')[1]!
    const [current, next] = form.findAll('input[type=password]')
    await current!.setValue('old-pass')
    await next!.setValue('new-pass-1')
    await form.trigger('submit')
    await flushPromises()
    expect(form.find('.field-error').text()).toBe('Not correct')
    expect(form.find('[role=alert]').text()).toBe('Check the form.')

    await form.trigger('submit')
    await flushPromises()
    expect(sent[1]).toMatchObject({ path: '/me/password', body: { current_password: 'old-pass', password: 'new-pass-1' } })
    expect(form.find('[role=status]').text()).toBe(t('account.saved'))
    expect([(current!.element as HTMLInputElement).value, (next!.element as HTMLInputElement).value]).toEqual(['', ''])
    wrapper.unmount()
  })

  it('deleting with a wrong password shows the field message and stays signed in', async () => {
    const { wrapper, sent } = await mountAccount(user('U1', 'employee'), () =>
      answer(422, { error: { code: 'VALIDATION', message: 'Check the form.', fields: { password: 'wrong' } } }),
    )
    await wrapper.find('details input[type=password]').setValue('nope-nope')
    await wrapper.find('details form').trigger('submit')
    await flushPromises()
    expect(sent[0]).toMatchObject({ method: 'DELETE', path: '/me', body: { password: 'nope-nope' } })
    expect(wrapper.find('details .field-error').text()).toBe('Not correct')
    expect(currentUser.value?.id).toBe('U1')
    wrapper.unmount()
  })

  it('deleting goes to sign-in while the user is still known, then ends the session', async () => {
    const tokens = memoryTokens('R1')
    hooks.tokens = tokens
    const { wrapper, router } = await mountAccount(user('U1', 'employee'), () => answer(204))
    let userAtSignIn: unknown = 'not reached'
    router.beforeEach((to) => {
      if (to.name === 'login') userAtSignIn = currentUser.value?.id
    })
    await wrapper.find('details input[type=password]').setValue('pass-word')
    await wrapper.find('details form').trigger('submit')
    await flushPromises()
    expect(userAtSignIn).toBe('U1')
    expect(router.currentRoute.value.fullPath).toBe('/en/login')
    expect(currentUser.value).toBeNull()
    expect(tokens.value).toBeNull()
  })
})

import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import { i18n } from '@/i18n'
import { currentUser, startSession } from '@/core/session'
import { answer, type Answer, Blank, fakeServer, resetCore, user } from '@/core/testing'
import VerifyEmail from './VerifyEmail.vue'

const t = (key: string) => i18n.global.t(key)

beforeEach(() => resetCore('en'))
afterEach(() => resetCore())

async function open(address: string) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/:lang/verify-email', name: 'verify-email', component: VerifyEmail },
      { path: '/:lang/login', name: 'login', component: Blank },
      { path: '/:lang/account', name: 'account', component: Blank },
    ],
  })
  await router.push(address)
  return mount(VerifyEmail, { global: { plugins: [router, i18n] } })
}

describe('e-mail confirmation', () => {
  it('shows loading and no link until the answer, then the result and the sign-in link', async () => {
    let reply: (answer: Answer) => void = () => undefined
    const sent = fakeServer(() => new Promise<Answer>((resolve) => (reply = resolve)))
    const wrapper = await open('/en/verify-email#T1')
    expect(wrapper.text()).toContain(t('admin.loading'))
    expect(wrapper.find('a').exists()).toBe(false)

    reply(answer(204))
    await flushPromises()
    expect(sent[0]).toMatchObject({ method: 'POST', path: '/auth/email/verify', body: { token: 'T1' } })
    expect(wrapper.text()).toContain(t('auth.verified'))
    expect(wrapper.get('a').text()).toBe(t('auth.signIn'))
  })

  it('signed in: reloads the user and links to the account page', async () => {
    await startSession({ access_token: 'A', user: { ...user('U1'), email_verified: false } })
    const sent = fakeServer((request) => (request.path === '/me' ? answer(200, { data: user('U1') }) : answer(204)))
    const wrapper = await open('/en/verify-email#T2')
    await flushPromises()
    expect(sent.map((request) => request.path)).toEqual(['/auth/email/verify', '/me'])
    expect(currentUser.value?.email_verified).toBe(true)
    expect(wrapper.get('a').text()).toBe(t('account.profile'))
  })
})

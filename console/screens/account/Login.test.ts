import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import { i18n } from '@/i18n'
import { answer, Blank, fakeServer, resetCore, type SentRequest, t, user } from '@/core/testing'
import Login from './Login.vue'

beforeEach(() => resetCore('en'))
afterEach(() => resetCore())

async function mountLogin(query = '') {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/:lang/login', name: 'login', component: Login },
      { path: '/:lang/forgot-password', name: 'forgot', component: Blank },
      { path: '/:lang/admin/:rest(.*)*', name: 'admin', component: Blank },
      { path: '/:lang/account', name: 'account', component: Blank },
    ],
  })
  await router.push(`/en/login${query}`)
  const wrapper = mount(Login, { attachTo: document.body, global: { plugins: [router, i18n] } })
  return { wrapper, router }
}

const codeRequired = () => answer(401, { error: { code: 'CODE_REQUIRED', message: 'Enter the code.' } })
const signedIn = (status = 'active') => answer(200, { data: { access_token: 'A', user: { ...user('U1', 'employee'), status } } })

describe('sign-in form', () => {
  it('opens with the e-mail field focused', async () => {
    const { wrapper } = await mountLogin()
    expect(document.activeElement).toBe(wrapper.find('input[type=email]').element)
    wrapper.unmount()
  })

  it('is headed by the sign-in title alone', async () => {
    const { wrapper } = await mountLogin()
    expect(wrapper.get('h1').text()).toBe(t('auth.signIn'))
    expect(wrapper.text()).not.toContain(t('app.staff'))
  })

  it('shows and focuses the code field when the server asks for it, then sends the code', async () => {
    const replies = [codeRequired(), signedIn()]
    const sent: SentRequest[] = fakeServer(() => replies.shift()!)
    const { wrapper, router } = await mountLogin()
    await wrapper.find('input[type=email]').setValue('a@dunvelo.test')
    await wrapper.find('input[type=password]').setValue('secret-pass')
    await wrapper.find('form').trigger('submit')
    await flushPromises()

    expect(sent[0]?.body).toEqual({ email: 'a@dunvelo.test', password: 'secret-pass' })
    expect(wrapper.find('[role=alert]').text()).toBe('Enter the code.')
    const code = wrapper.find('input[autocomplete=one-time-code]')
    expect(code.exists()).toBe(true)
    expect(document.activeElement).toBe(code.element)

    await code.setValue('123456')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(sent[1]?.body).toEqual({ email: 'a@dunvelo.test', password: 'secret-pass', code: '123456' })
    expect(router.currentRoute.value.fullPath).toBe('/en/admin')
    wrapper.unmount()
  })

  it('hides and forgets the code when the e-mail changes', async () => {
    const sent = fakeServer(codeRequired)
    const { wrapper } = await mountLogin()
    await wrapper.find('input[type=email]').setValue('a@dunvelo.test')
    await wrapper.find('input[type=password]').setValue('secret-pass')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    await wrapper.find('input[autocomplete=one-time-code]').setValue('654321')

    await wrapper.find('input[type=email]').setValue('b@dunvelo.test')
    expect(wrapper.find('input[autocomplete=one-time-code]').exists()).toBe(false)
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(sent[1]?.body).not.toHaveProperty('code')
    wrapper.unmount()
  })

  it.each([
    ['?next=/en/admin/orders%3Fstatus%3Dtaken', 'active', '/en/admin/orders?status=taken'],
    ['?next=https://elsewhere.example/', 'active', '/en/admin'],
    ['', 'pending', '/en/account'],
  ])('with query %j and status %s lands on %s', async (query, status, landing) => {
    fakeServer(() => signedIn(status))
    const { wrapper, router } = await mountLogin(query)
    await wrapper.find('input[type=email]').setValue('a@dunvelo.test')
    await wrapper.find('input[type=password]').setValue('secret-pass')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(router.currentRoute.value.fullPath).toBe(landing)
    wrapper.unmount()
  })
})

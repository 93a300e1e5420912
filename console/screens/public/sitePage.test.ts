import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import { defineComponent, h } from 'vue'
import { RouterView } from 'vue-router'
import { i18n } from '@/i18n'
import { answer, fakeServer, resetCore, type Answer } from '@/core/testing'
import Legal from './Legal.vue'
import About from './About.vue'

const page = {
  slug: 'privacy',
  title_ar: 'سياسة الخصوصية',
  title_en: 'Privacy policy',
  body_ar: 'السطر الأول\nالسطر الثاني',
  body_en: 'First line\nSecond line',
}

async function show(address: string) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/:lang/about', name: 'about', component: About },
      { path: '/:lang/:slug(privacy|terms|delete-account)', name: 'legal', component: Legal },
    ],
  })
  await router.push(address)
  const wrapper = mount(defineComponent({ render: () => h(RouterView) }), { global: { plugins: [router, i18n] } })
  await flushPromises()
  return { wrapper, router }
}

const t = (key: string) => i18n.global.t(key)

beforeEach(() => resetCore('en'))
afterEach(() => resetCore('en'))

describe('content pages', () => {
  it('shows the title and the body of the display language', async () => {
    fakeServer(() => answer(200, { data: page }))
    const { wrapper } = await show('/en/privacy')
    expect(wrapper.get('h1').text()).toBe('Privacy policy')
    const body = wrapper.get('.site-page__body')
    expect(body.text()).toBe('First line\nSecond line')

    i18n.global.locale.value = 'ar'
    await flushPromises()
    expect(wrapper.get('h1').text()).toBe('سياسة الخصوصية')
  })

  it.each([
    ['a missing page', () => answer(404, { error: { code: 'NOT_FOUND', message: 'Not found' } })],
    ['no connection', (): Answer => 'offline'],
    ['a page without text', () => answer(200, { data: { ...page, title_en: '', body_en: '' } })],
  ])('shows its own heading and the pending notice for %s', async (_, reply) => {
    fakeServer(reply)
    const { wrapper } = await show('/en/terms')
    expect(wrapper.get('h1').text()).toBe(t('legal.terms'))
    expect(wrapper.text()).toContain(t('legal.pending'))
  })

  it('shows nothing under the heading while loading', async () => {
    fakeServer(() => new Promise<Answer>(() => undefined))
    const { wrapper } = await show('/en/delete-account')
    expect(wrapper.get('h1').text()).toBe(t('legal.delete-account'))
    expect(wrapper.findAll('p')).toHaveLength(0)
  })

  it('reloads on a change of slug and ignores a late answer for the slug it left', async () => {
    let answerPrivacy: (reply: Answer) => void = () => undefined
    const sent = fakeServer((request) =>
      request.path === '/public/content/privacy'
        ? new Promise<Answer>((resolve) => (answerPrivacy = resolve))
        : answer(200, { data: { ...page, title_en: 'Terms of use', body_en: 'Terms text' } }),
    )
    const { wrapper, router } = await show('/en/privacy')
    await router.push('/en/terms')
    await flushPromises()
    answerPrivacy(answer(200, { data: page }))
    await flushPromises()
    expect(sent.map((request) => request.path)).toEqual(['/public/content/privacy', '/public/content/terms'])
    expect(wrapper.get('h1').text()).toBe('Terms of use')
    expect(wrapper.get('.site-page__body').text()).toBe('Terms text')
  })

  it('about shows its built-in text when the page has none', async () => {
    const sent = fakeServer(() => answer(200, { data: { ...page, title_en: '', body_en: '' } }))
    const { wrapper } = await show('/en/about')
    expect(sent[0]!.path).toBe('/public/content/about')
    expect(wrapper.get('h1').text()).toBe(t('nav.about'))
    expect(wrapper.get('.site-page__body').text()).toBe(t('about.text'))
  })
})

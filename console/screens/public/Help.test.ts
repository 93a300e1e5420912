import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { i18n, readList } from '@/i18n'
import { answer, fakeServer, resetCore, type Answer, type SentRequest } from '@/core/testing'
import Help from './Help.vue'

const t = (key: string) => i18n.global.t(key)

beforeEach(() => resetCore('en'))
afterEach(() => resetCore())

const question = { id: 'Q1', question_ar: 'سؤال', question_en: 'A question', answer_ar: 'جواب', answer_en: 'Line 1\nLine 2' }
const payment = { title_ar: '', title_en: 'Paying us', body_ar: '', body_en: 'Send it\nthen upload' }

async function open(reply: (request: SentRequest) => Answer | Promise<Answer>) {
  const sent = fakeServer(reply)
  const wrapper = mount(Help, { global: { plugins: [i18n] } })
  await flushPromises()
  return { wrapper, sent }
}

describe('help page', () => {
  it('without a server and nothing cached: the headings, the no-questions line and the four payment steps', async () => {
    const { wrapper } = await open(() => 'offline')
    expect(wrapper.findAll('h1, h2').map((heading) => heading.text())).toEqual([
      t('help.questions'),
      t('help.payment'),
      t('help.tracking'),
    ])
    expect(wrapper.text()).toContain(t('help.none'))
    expect(wrapper.findAll('ol li').map((step) => step.text())).toEqual(readList('help.paymentSteps'))
  })

  it('shows nothing in place of the questions while they load', async () => {
    const { wrapper } = await open(() => new Promise<Answer>(() => undefined))
    expect(wrapper.find('details').exists()).toBe(false)
    expect(wrapper.text()).not.toContain(t('help.none'))
  })

  it('shows the content in the display language, the catalogue where a language has none, without asking again', async () => {
    const { wrapper, sent } = await open((request) =>
      answer(200, { data: request.path === '/public/faqs' ? [question] : payment }),
    )
    expect(wrapper.get('summary').text()).toBe('A question')
    expect(wrapper.get('details p').text()).toBe('Line 1\nLine 2')
    expect(wrapper.findAll('h2')[0]!.text()).toBe('Paying us')
    expect(wrapper.find('ol').exists()).toBe(false)

    i18n.global.locale.value = 'ar'
    await flushPromises()
    expect(wrapper.get('summary').text()).toBe('سؤال')
    expect(wrapper.findAll('h2')[0]!.text()).toBe(t('help.payment'))
    expect(wrapper.findAll('ol li').map((step) => step.text())).toEqual(readList('help.paymentSteps'))
    expect(sent.map((request) => request.path).sort()).toEqual(['/public/content/payment-help', '/public/faqs'])
  })
})

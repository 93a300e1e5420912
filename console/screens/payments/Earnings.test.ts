import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { i18n } from '@/i18n'
import { answer, resetCore, typeDate, type SentRequest } from '@/core/testing'
import Earnings from './Earnings.vue'
import { khartoumToday } from '@/core/format'
import { mountScreen } from './testing'

const t = (key: string) => i18n.global.t(key)

beforeEach(() => resetCore('en'))
afterEach(() => {
  vi.useRealTimers()
  resetCore()
})

const payee = { payee_id: 'D1', name: 'Amna Driver', role: 'driver', phone: '0912000111' }
const balances = [
  { ...payee, currency: 'SDG', amount: 1215 },
  { ...payee, currency: 'USD', amount: 40 },
]
const unpaid = [
  { id: 1, source: 'delivery', number: 1001, at: '2025-03-01T08:00:00Z', net: '405.10', currency: 'SDG' },
  { id: 2, source: 'rental', number: 77, at: '2025-03-02T08:00:00Z', net: 40, currency: 'USD' },
  { id: 3, source: 'delivery', number: 1002, at: '2025-03-03T08:00:00Z', net: '809.90', currency: 'SDG' },
]
const payout = { id: 'Y1', name: 'Amna Driver', amount: 500, currency: 'SDG', reference: 'TR-1', paid_at: '2025-02-20' }

type Reply = (request: SentRequest) => Response | Promise<Response> | 'offline' | undefined

async function earningsScreen(reply: Reply = () => undefined, total = 1) {
  return mountScreen(Earnings, (request) => {
    const replied = reply(request)
    if (replied) return replied
    if (request.path === '/payouts/balances') return answer(200, { data: balances })
    if (request.path.startsWith('/payouts?')) return answer(200, { data: [payout], meta: { total, per_page: 20 } })
    if (request.path === '/payouts/unpaid/D1') return answer(200, { data: unpaid })
    return new Response(null, { status: 204 })
  })
}

const gets = (sent: SentRequest[]) => sent.filter((request) => request.method === 'GET').map((request) => request.path)

describe('earnings screen', () => {
  it('lists a payee once per currency and the payouts made, balances first', async () => {
    const { wrapper, sent } = await earningsScreen()
    expect(gets(sent)).toEqual(['/payouts/balances', '/payouts?page=1'])
    const cards = wrapper.findAll('.balance')
    expect(cards.map((card) => card.get('.balance__amount').text())).toEqual(['1,215 SDG', '40 USD'])
    expect(cards[0]!.text()).toContain(`${t('roles.driver')} · 0912000111`)
    expect(wrapper.findAll('tbody td').map((cell) => cell.text())).toEqual(['Amna Driver', '500 SDG', 'TR-1', '20/02/2025'])
  })

  it('empty lists read their own texts', async () => {
    const { wrapper } = await earningsScreen((request) =>
      request.path === '/payouts/balances'
        ? answer(200, { data: [] })
        : request.path.startsWith('/payouts?')
          ? answer(200, { data: [], meta: { total: 0, per_page: 20 } })
          : undefined,
    )
    expect(wrapper.text()).toContain(t('payouts.nothing'))
    expect(wrapper.get('tbody td').attributes('colspan')).toBe('4')
    expect(wrapper.get('tbody td').text()).toBe(t('admin.empty'))
  })

  it('another page of payouts reloads only the history', async () => {
    const { wrapper, sent } = await earningsScreen(undefined, 45)
    await wrapper.findAll('.pager button')[1]!.trigger('click')
    await flushPromises()
    expect(gets(sent)).toEqual(['/payouts/balances', '/payouts?page=1', '/payouts?page=2'])
  })

  it('a page of payouts overtaken by the next one is not shown', async () => {
    let releaseSlow: () => void = () => undefined
    const slow = new Promise<void>((resolve) => (releaseSlow = resolve))
    const { wrapper } = await earningsScreen((request) => {
      if (request.path === '/payouts?page=2') {
        return slow.then(() => answer(200, { data: [{ ...payout, reference: 'PAGE-2' }], meta: { total: 45, per_page: 20 } }))
      }
      if (request.path === '/payouts?page=3') {
        return answer(200, { data: [{ ...payout, reference: 'PAGE-3' }], meta: { total: 45, per_page: 20 } })
      }
      return undefined
    }, 45)
    const next = () => wrapper.findAll('.pager button')[1]!.trigger('click')
    await next()
    await next()
    await flushPromises()
    releaseSlow()
    await flushPromises()
    expect(wrapper.findAll('tbody td')[2]!.text()).toBe('PAGE-3')
  })

  it('the loading error shows under the heading', async () => {
    const { wrapper } = await earningsScreen((request) =>
      request.path === '/payouts/balances' ? answer(403, { error: { code: 'FORBIDDEN', message: 'Not allowed.' } }) : undefined,
    )
    expect(wrapper.get('h1 + .form-error').text()).toBe('Not allowed.')
  })
})

describe('payout dialog', () => {
  async function openFor(index: number, reply?: Reply) {
    const mounted = await earningsScreen(reply)
    await mounted.wrapper.findAll('.balance button')[index]!.trigger('click')
    await flushPromises()
    const dialog = () => mounted.wrapper.get('[role=dialog]')
    const submitButton = () => dialog().get('button[type=submit]')
    return { ...mounted, dialog, submitButton }
  }

  it('the SDG balance offers only its SDG earnings, all ticked, their sum, and today in Khartoum', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date('2025-03-01T22:30:00Z'))
    const { dialog } = await openFor(0)
    expect(dialog().get('h2').text()).toBe(`${t('payouts.record')} — Amna Driver`)
    const earnings = dialog().findAll('li')
    expect(earnings.map((line) => line.find('.payout__earning span').text())).toEqual([
      `${t('payments.order')} #1001`,
      `${t('payments.order')} #1002`,
    ])
    expect(dialog().findAll<HTMLInputElement>('input[type=checkbox]').every((box) => box.element.checked)).toBe(true)
    expect(dialog().get('.big-amount').text()).toBe('1,215 SDG')
    const date = dialog().get<HTMLInputElement>('input[name=paid_at]')
    expect(date.element.value).toBe('02/03/2025')
    expect([await typeDate(date, '03/03/2025'), await typeDate(date, '02/03/2025')]).toEqual(['too_big', ''])
  })

  it('the USD balance labels a rental earning as a booking', async () => {
    const { dialog } = await openFor(1)
    expect(dialog().get('.payout__earning span').text()).toBe(`${t('payments.booking')} #77`)
    expect(dialog().get('.big-amount').text()).toBe('40 USD')
  })

  it('unticking changes the sum, and unticking every earning disables the button', async () => {
    const { dialog, submitButton } = await openFor(0)
    const [first, second] = dialog().findAll('input[type=checkbox]')
    await first!.setValue(false)
    expect(dialog().get('.big-amount').text()).toBe('809.9 SDG')
    expect(submitButton().attributes('disabled')).toBeUndefined()
    await second!.setValue(false)
    expect(dialog().get('.big-amount').text()).toBe('0 SDG')
    expect(submitButton().attributes('disabled')).toBeDefined()
  })

  it('recording sends exactly the ticked earnings, closes and reloads balances and history', async () => {
    const { wrapper, sent, dialog } = await openFor(0)
    await dialog().findAll('input[type=checkbox]')[0]!.setValue(false)
    await dialog().get('input[name=reference]').setValue('BOK-2291')
    await dialog().get('input[name=paid_at]').setValue('27/02/2025')
    await dialog().get('form').trigger('submit')
    await flushPromises()
    expect(sent.filter((request) => request.method === 'POST')).toMatchObject([
      {
        path: '/payouts',
        body: { payee_id: 'D1', currency: 'SDG', earning_ids: [3], reference: 'BOK-2291', paid_at: '2025-02-27' },
      },
    ])
    expect(wrapper.find('[role=dialog]').exists()).toBe(false)
    expect(gets(sent).slice(-2)).toEqual(['/payouts/balances', '/payouts?page=1'])
  })

  it('a refusal keeps the dialog with the errors of reference and date', async () => {
    const { dialog } = await openFor(0, (request) =>
      request.method === 'POST'
        ? answer(422, {
            error: { code: 'VALIDATION', message: 'Check the form.', fields: { reference: 'taken', paid_at: 'too_big' } },
          })
        : undefined,
    )
    await dialog().get('input[name=reference]').setValue('TRX-1')
    await dialog().get('form').trigger('submit')
    await flushPromises()
    expect(dialog().get('.form-error').text()).toBe('Check the form.')
    expect(dialog().findAll('.field-error').map((error) => error.text())).toEqual([
      t('errors.fields.taken'),
      t('errors.fields.too_big'),
    ])
  })

  it('when the unpaid earnings cannot be loaded the dialog stays shut and the card says why', async () => {
    const { wrapper } = await openFor(0, (request) => (request.path.startsWith('/payouts/unpaid/') ? 'offline' : undefined))
    expect(wrapper.find('[role=dialog]').exists()).toBe(false)
    expect(wrapper.findAll('.balance')[0]!.get('[role=alert]').text()).toBe(t('errors.offline'))
    expect(wrapper.findAll('.balance')[1]!.find('[role=alert]').exists()).toBe(false)
  })
})

describe('today in Khartoum', () => {
  it.each([
    ['2025-03-01T21:59:59Z', '2025-03-01'],
    ['2025-03-01T22:00:00Z', '2025-03-02'],
    ['2024-12-31T23:00:00Z', '2025-01-01'],
  ])('at %s it is %s', (instant, day) => {
    expect(khartoumToday(Date.parse(instant))).toBe(day)
  })
})

import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { i18n } from '@/i18n'
import { answer, resetCore, type SentRequest } from '@/core/testing'
import Payments from './Payments.vue'
import type { Payment } from './money'
import { mountScreen } from './testing'

const t = (key: string) => i18n.global.t(key)

beforeEach(() => resetCore('en'))
afterEach(() => resetCore())

function payment(id: string, extra: Partial<Payment> = {}): Payment {
  return {
    id,
    status: 'uploaded',
    client: 'Kassala Traders',
    subject: { type: 'delivery', id: 'O1', number: 1042 },
    amount: 100,
    currency: 'SDG',
    at: '2025-03-01T08:00:00Z',
    refunded: 0,
    refund_due: false,
    receipt_file_id: 'F1',
    ...extra,
  }
}

const paged = (data: Payment[], total = data.length) => answer(200, { data, meta: { total, per_page: 20 } })
const lists = (sent: SentRequest[]) => sent.filter((request) => request.path.startsWith('/payments?'))
const buttons = (card: ReturnType<VueWrapper['get']>) => card.findAll('button').map((button) => button.text())

describe('payments list', () => {
  it('a card shows what is present and links its subject to the staff screen of its kind', async () => {
    const { wrapper } = await mountScreen(Payments, () =>
      paged([
        payment('P1', {
          status: 'confirmed',
          subject: { type: 'fleet_period', id: 'R7', number: 12 },
          reference: 'TRX-88',
          period_start: '2025-03-01',
          period_end: '2025-04-01',
          note: 'Two transfers',
          refunded: '40',
          refund_due: true,
        }),
        payment('P2', { subject: null }),
      ]),
    )
    const [first, second] = wrapper.findAll('.payment')
    const link = first!.get('a')
    expect(link.text()).toBe(`${t('fleet.contract')} #12`)
    expect(link.attributes('href')).toBe('/en/admin/admin-fleet-request/R7')
    expect(first!.get('.payment__when').text()).toBe('01/03/2025, 10:00:00 · TRX-88')
    const text = first!.text()
    expect(text).toContain(`${t('fleet.period')}: 01/03/2025 — 31/03/2025`)
    expect(text).toContain('Two transfers')
    expect(text).toContain(`${t('payments.refunded')}: 40 SDG`)
    expect(text).toContain(t('payments.refundDue'))
    expect(second!.find('a').exists()).toBe(false)
    expect(second!.text()).not.toContain(t('payments.refunded'))
  })

  it.each([
    ['uploaded', 0, ['orders.viewReceipt', 'payments.confirm', 'payments.reject']],
    ['confirmed', 40, ['orders.viewReceipt', 'payments.refund']],
    ['confirmed', '100.00', ['orders.viewReceipt']],
    ['rejected', 0, ['orders.viewReceipt']],
  ] as const)('a %s payment of 100 with %s refunded offers %j', async (status, refunded, offered) => {
    const { wrapper } = await mountScreen(Payments, () => paged([payment('P1', { status, refunded })]))
    expect(buttons(wrapper.get('.payment'))).toEqual(offered.map(t))
  })

  it('switching the filter from page 3 loads page 1 of the new status, once', async () => {
    const { wrapper, sent } = await mountScreen(Payments, () => paged([payment('P1')], 70))
    const next = () => wrapper.findAll('.pager button')[1]!.trigger('click')
    await next()
    await flushPromises()
    await next()
    await flushPromises()
    await wrapper.findAll('[aria-pressed]')[1]!.trigger('click')
    await flushPromises()
    expect(lists(sent).map((request) => request.path)).toEqual([
      '/payments?page=1&status=uploaded',
      '/payments?page=2&status=uploaded',
      '/payments?page=3&status=uploaded',
      '/payments?page=1&status=confirmed',
    ])
    expect(wrapper.get('[aria-pressed=true]').text()).toBe(t('payments.confirmed'))
  })

  it('an empty page reads "Nothing here yet."', async () => {
    const { wrapper } = await mountScreen(Payments, () => paged([]))
    expect(wrapper.text()).toContain(t('admin.empty'))
    expect(wrapper.find('.pager').exists()).toBe(false)
  })
})

describe('payments action dialog', () => {
  async function open(list: Payment[], label: string, reply: (request: SentRequest) => Response | 'offline') {
    const mounted = await mountScreen(Payments, (request) =>
      request.path.startsWith('/payments?') ? paged(list) : reply(request),
    )
    const button = mounted.wrapper.findAll('.payment button').find((candidate) => candidate.text() === label)!
    await button.trigger('click')
    const dialog = () => mounted.wrapper.get('[role=dialog]')
    const submit = async () => {
      await dialog().get('form').trigger('submit')
      await flushPromises()
    }
    return { ...mounted, dialog, submit }
  }
  const checks = (sent: SentRequest[]) => sent.filter((request) => request.path.startsWith('/payments/reference-check'))
  const posts = (sent: SentRequest[]) => sent.filter((request) => request.method === 'POST')

  it('confirm: a used reference warns but confirms, sent as typed; the list reloads and the dialog closes', async () => {
    const { wrapper, sent, dialog, submit } = await open([payment('P1')], t('payments.confirm'), (request) =>
      request.method === 'GET' ? answer(200, { data: { used: true } }) : new Response(null, { status: 204 }),
    )
    expect(dialog().get('h2').text()).toBe(t('payments.confirm'))
    expect(dialog().get('.big-amount').text()).toBe('100 SDG')
    const reference = dialog().get('input[name=reference]')
    await reference.setValue('  TRX 88 ')
    await reference.trigger('blur')
    await flushPromises()
    expect(checks(sent).map((request) => request.path)).toEqual(['/payments/reference-check?reference=TRX%2088'])
    expect(dialog().text()).toContain(t('payments.referenceUsed'))

    await submit()
    expect(posts(sent)).toMatchObject([{ path: '/payments/P1/confirm', body: { reference: '  TRX 88 ' } }])
    expect(wrapper.find('[role=dialog]').exists()).toBe(false)
    expect(lists(sent)).toHaveLength(2)
  })

  it.each([
    ['blank', '   ', 0, { reference: '   ' }],
    ['empty', '', 0, {}],
  ])('confirm: a %s reference is not looked up', async (_, typed, looked, body) => {
    const { sent, dialog, submit } = await open([payment('P1')], t('payments.confirm'), () =>
      answer(200, { data: { used: true } }),
    )
    const reference = dialog().get('input[name=reference]')
    await reference.setValue(typed)
    await reference.trigger('blur')
    await flushPromises()
    expect(checks(sent)).toHaveLength(looked)
    expect(dialog().text()).not.toContain(t('payments.referenceUsed'))
    await submit()
    expect(posts(sent)[0]!.body).toEqual(body)
  })

  it('confirm: a failed check shows no warning, and reopening clears an earlier one', async () => {
    let reply: Response | 'offline' = answer(200, { data: { used: true } })
    const { wrapper, dialog } = await open([payment('P1')], t('payments.confirm'), () => reply)
    const blurWith = async (value: string) => {
      await dialog().get('input[name=reference]').setValue(value)
      await dialog().get('input[name=reference]').trigger('blur')
      await flushPromises()
    }
    await blurWith('TRX-1')
    expect(dialog().text()).toContain(t('payments.referenceUsed'))
    reply = 'offline'
    await blurWith('TRX-2')
    expect(dialog().text()).not.toContain(t('payments.referenceUsed'))

    reply = answer(200, { data: { used: true } })
    await blurWith('TRX-3')
    await dialog().findAll('button').find((button) => button.text() === t('admin.cancel'))!.trigger('click')
    await wrapper.findAll('.payment button')[1]!.trigger('click')
    expect(dialog().get<HTMLInputElement>('input[name=reference]').element.value).toBe('')
    expect(dialog().text()).not.toContain(t('payments.referenceUsed'))
  })

  it('refund: the amount starts at what is left to the cent; a refusal keeps the dialog with its field errors', async () => {
    const { wrapper, sent, dialog, submit } = await open(
      [payment('P1', { status: 'confirmed', amount: '100.30', refunded: '40.10' })],
      t('payments.refund'),
      () =>
        answer(422, {
          error: { code: 'VALIDATION', message: 'Check the form.', fields: { amount: 'too_big', reason: 'required' } },
        }),
    )
    expect(dialog().get('h2').text()).toBe(t('payments.refund'))
    expect(dialog().get<HTMLInputElement>('input[name=amount]').element.value).toBe('60.2')
    await dialog().get('textarea').setValue('Order cancelled')
    await submit()
    expect(posts(sent)).toMatchObject([{ path: '/payments/P1/refunds', body: { amount: 60.2, reason: 'Order cancelled' } }])
    expect(dialog().get('.form-error').text()).toBe('Check the form.')
    expect(dialog().findAll('.field-error').map((error) => error.text())).toEqual([
      t('errors.fields.too_big'),
      t('errors.fields.required'),
    ])
    expect(lists(sent)).toHaveLength(1)
    expect(wrapper.find('[role=dialog]').exists()).toBe(true)
  })

  it('a refusal because the payment moved on meanwhile reloads the queue behind the dialog and says so', async () => {
    const { wrapper, sent, dialog, submit } = await open([payment('P1')], t('payments.confirm'), (request) =>
      request.method === 'GET'
        ? answer(200, { data: { used: false } })
        : answer(409, { error: { code: 'PAYMENT_STATE', message: 'This payment has changed.' } }),
    )
    await submit()
    expect(dialog().get('.form-error').text()).toBe('This payment has changed.')
    expect(lists(sent)).toHaveLength(2)
    expect(wrapper.find('[role=dialog]').exists()).toBe(true)
  })

  it('reject sends the reason', async () => {
    const { sent, dialog, submit } = await open([payment('P1')], t('payments.reject'), () =>
      new Response(null, { status: 204 }),
    )
    expect(dialog().find('input[name=reference]').exists()).toBe(false)
    await dialog().get('textarea').setValue('No money arrived')
    await submit()
    expect(posts(sent)).toMatchObject([{ path: '/payments/P1/reject', body: { reason: 'No money arrived' } }])
  })
})

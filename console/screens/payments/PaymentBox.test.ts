import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { i18n } from '@/i18n'
import { answer, resetCore, type SentRequest } from '@/core/testing'
import PaymentBox from './PaymentBox.vue'
import type { Charge } from './money'
import { mountScreen, pickFile } from './testing'

const t = (key: string, values: Record<string, unknown> = {}) => i18n.global.t(key, values)

beforeEach(() => resetCore('en'))
afterEach(() => resetCore())

const banks = [
  { id: 'B1', bank_name: 'Nile Bank', account_name: 'Dunvelo', account_number: '0101-22', currency: 'SDG' },
  { id: 'B2', bank_name: 'Red Sea Bank', account_name: 'Dunvelo', account_number: '9900-77', currency: 'USD' },
]

function charge(extra: Partial<Charge> = {}): Charge {
  return { id: 'C1', status: 'unpaid', amount: '1500.5', currency: 'SDG', can_pay: true, payments: [], ...extra }
}

const bankRequests = (sent: SentRequest[]) => sent.filter((request) => request.path === '/reference/bank-accounts')
const uploads = (sent: SentRequest[]) => sent.filter((request) => request.method === 'POST')

describe('payment box display', () => {
  it('a charge that cannot be paid: header and receipt lines only, no bank accounts asked for', async () => {
    const { wrapper, sent } = await mountScreen(PaymentBox, () => answer(200, { data: banks }), {
      charge: charge({
        status: 'processing',
        can_pay: false,
        payments: [
          { at: '2025-03-01T08:00:00Z', status: 'rejected', reason: 'Blurred photo', receipt_file_id: 'F1' },
          { at: '2025-03-02T08:00:00Z', status: 'uploaded', receipt_file_id: 'F2' },
        ],
      }),
      title: 'Period 1',
    })
    expect(wrapper.get('h3').text()).toBe('Period 1')
    expect(wrapper.get('header').text()).toContain(t('orders.charge.processing'))
    expect(wrapper.get('header').text()).toContain('1,500.5 SDG')
    const lines = wrapper.findAll('li').map((line) => line.text())
    expect(lines[0]).toContain(`${t('payments.rejected')}: Blurred photo`)
    expect(lines[1]).toBe(`02/03/2025, 10:00:00${t('payments.waiting')} ${t('orders.viewReceipt')}`)
    expect(wrapper.findAll('li button').map((button) => button.text())).toEqual([
      t('orders.viewReceipt'),
      t('orders.viewReceipt'),
    ])
    expect(wrapper.find('form').exists()).toBe(false)
    expect(sent).toEqual([])
  })

  it.each([
    ['SDG', '0101-22'],
    ['USD', '9900-77'],
  ] as const)('a %s charge lists only the accounts of its currency', async (currency, number) => {
    const { wrapper } = await mountScreen(PaymentBox, () => answer(200, { data: banks }), {
      charge: charge({ currency }),
    })
    const listed = wrapper.findAll('.payment-box__banks li')
    expect(listed).toHaveLength(1)
    expect(listed[0]!.get('[dir=ltr]').text()).toBe(number)
    expect(wrapper.text()).not.toContain(t('orders.noBanks'))
  })

  it('a failed bank-account request reads as none listed', async () => {
    const { wrapper } = await mountScreen(PaymentBox, () => 'offline', { charge: charge() })
    expect(wrapper.text()).toContain(t('orders.noBanks'))
    expect(wrapper.find('form').exists()).toBe(true)
  })

  it.each([
    [true, 'fleet.payBefore'],
    [false, 'rental.payBefore'],
  ])('the deadline with contract %s reads %s', async (contract, key) => {
    const { wrapper } = await mountScreen(PaymentBox, () => answer(200, { data: [] }), {
      charge: charge({ due_at: '2025-03-01T10:00:00Z' }),
      contract,
    })
    expect(wrapper.get('.notice').text()).toBe(t(key, { date: '01/03/2025, 12:00:00' }))
  })

  it('asks for the bank accounts again whenever paying becomes possible', async () => {
    const { wrapper, sent } = await mountScreen(PaymentBox, () => answer(200, { data: banks }), {
      charge: charge({ can_pay: false }),
    })
    expect(bankRequests(sent)).toHaveLength(0)
    await wrapper.setProps({ charge: charge() })
    await flushPromises()
    await wrapper.setProps({ charge: charge({ can_pay: false, status: 'processing' }) })
    await wrapper.setProps({ charge: charge() })
    await flushPromises()
    expect(bankRequests(sent)).toHaveLength(2)
  })
})

describe('payment box upload', () => {
  const receipt = new File(['%PDF-1.4'], 'receipt.pdf', { type: 'application/pdf' })

  async function box(replies: Array<() => Response>) {
    const mounted = await mountScreen(
      PaymentBox,
      (request) => (request.method === 'POST' ? replies.shift()!() : answer(200, { data: banks })),
      { charge: charge() },
    )
    await pickFile(mounted.wrapper.get('input[type=file]'), receipt)
    const press = async () => {
      await mounted.wrapper.get('form').trigger('submit')
      await flushPromises()
    }
    return { ...mounted, press }
  }
  const failure = () => answer(500, { error: { code: 'SERVER', message: 'Try again later.' } })
  const success = () => new Response(null, { status: 204 })
  const keyOf = (request: SentRequest) => request.headers.get('Idempotency-Key')

  it('a failed upload keeps its key for the repeat; the next upload after a success draws a new one', async () => {
    const { wrapper, sent, press } = await box([failure, success, success])
    await press()
    expect(wrapper.get('.form-error').text()).toBe('Try again later.')
    await press()
    expect(wrapper.find('.form-error').exists()).toBe(false)
    await pickFile(wrapper.get('input[type=file]'), receipt)
    await press()

    const [first, repeat, next] = uploads(sent)
    expect(first!.path).toBe('/charges/C1/payments')
    expect(keyOf(first!)).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/)
    expect(keyOf(repeat!)).toBe(keyOf(first!))
    expect(keyOf(next!)).not.toBe(keyOf(first!))
    // Every attempt, failed or not, tells the hosting screen to reload.
    expect(wrapper.emitted('uploaded')).toHaveLength(3)
  })

  it('editing the note after a failure makes the next attempt a new request, with the note', async () => {
    const { wrapper, sent, press } = await box([failure, success])
    await press()
    await wrapper.get('textarea').setValue('Paid from the Omdurman branch')
    await press()
    const [first, second] = uploads(sent)
    expect(keyOf(second!)).not.toBe(keyOf(first!))
    expect((first!.body as FormData).has('note')).toBe(false)
    expect((second!.body as FormData).get('note')).toBe('Paid from the Omdurman branch')
    expect((second!.body as FormData).get('receipt')).toBeInstanceOf(File)
  })

  it('a refused file shows its error beside the receipt field', async () => {
    const { wrapper, press } = await box([
      () =>
        answer(422, { error: { code: 'VALIDATION', message: 'Check the form.', fields: { receipt: 'file_type' } } }),
    ])
    await press()
    expect(wrapper.get('.form-error').text()).toBe('Check the form.')
    expect(wrapper.get('.field-error').text()).toBe(t('errors.fields.file_type'))
  })
})

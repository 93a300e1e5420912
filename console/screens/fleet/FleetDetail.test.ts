import { describe, expect, it, vi } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { i18n } from '@/i18n'
import { answer, calls, freshScreenEachTest, resetCore, type SentRequest, t } from '@/core/testing'
import { fleetRequest, freeVehicle, mountFleet } from './testing'

// The payment box is tested on its own; here what the screen hands it, and its signal.
vi.mock('@/screens/payments/PaymentBox.vue', async () => {
  const { defineComponent, h } = await import('vue')
  return {
    default: defineComponent({
      props: { charge: { type: Object, required: true }, title: { type: String, default: undefined }, contract: Boolean },
      emits: ['uploaded'],
      setup: (props, { emit }) => () =>
        h('button', { class: 'fake-box', onClick: () => emit('uploaded') }, `${props.title} ${props.contract ? 'contract' : ''}`),
    }),
  }
})

vi.mock('@/core/files', async (original) => ({ ...(await original<object>()), openFile: vi.fn(async () => {}) }))

freshScreenEachTest()

type Reply = (request: SentRequest) => Response | Promise<Response>

/** A server holding request F1 and its free vehicles; `posts` answers the actions (204 by default). */
function server(record: () => object, options: { posts?: Reply; free?: Reply } = {}) {
  return (request: SentRequest) => {
    if (request.method === 'GET' && request.path === '/fleet-requests/F1') return answer(200, { data: record() })
    if (request.method === 'GET' && request.path === '/fleet-requests/F1/vehicles') {
      return options.free ? options.free(request) : answer(200, { data: [] })
    }
    return options.posts ? options.posts(request) : answer(204)
  }
}

const posts = (sent: SentRequest[]) => sent.filter((request) => request.method === 'POST')
const texts = (wrapper: VueWrapper, selector: string) => wrapper.findAll(selector).map((found) => found.text().replace(/\s+/g, ' '))

function button(wrapper: VueWrapper, label: string) {
  const found = wrapper.findAll('button').find((candidate) => candidate.text().replace(/\s+/g, ' ').startsWith(label))
  if (!found) throw new Error(`no button ${label}`)
  return found
}

async function click(wrapper: VueWrapper, label: string) {
  await button(wrapper, label).trigger('click')
  await flushPromises()
}

/** The confirmation's question; then the answer given. */
async function answerDialog(agree: boolean): Promise<string> {
  await flushPromises()
  const question = document.querySelector('.confirm-dialog__question')?.textContent ?? ''
  document.querySelectorAll<HTMLButtonElement>('.confirm-dialog button')[agree ? 1 : 0]!.click()
  await flushPromises()
  return question
}

const offerMatches = [
  { vehicle_id: 'A', type: 'hilux_4x4', year: 2021, city_ar: 'الخرطوم', city_en: 'Khartoum', plate: 'KRT 1004', unit: 'day', price: '40000.00' },
  { vehicle_id: 'B', type: 'salon', city_ar: 'بحري', city_en: 'Bahri', plate: null, unit: 'month', price: 900000, photo_url: '/files/p.jpg' },
]

const found = (extra: object = {}) =>
  fleetRequest({
    status: 'found',
    actions: ['offer', 'not_found', 'approve'],
    currency: 'USD',
    quoted_total: '1234.50',
    matches: offerMatches,
    ...extra,
  })

describe('fleet request detail', () => {
  it('staff: the request card with client and requirements, the attachment, the history', async () => {
    const record = fleetRequest({
      requirements: 'Air conditioning\nSpare tyre',
      attachment_file_id: 'FILE1',
      history: [
        { at: '2026-12-14T10:00:00Z', status: 'pending' },
        { at: '2026-12-15T10:00:00Z', status: 'processing' },
      ],
    })
    const { wrapper, sent } = await mountFleet('/en/admin/fleet/F1', server(() => record))
    expect(calls(sent)).toEqual(['GET /fleet-requests/F1'])
    expect([wrapper.find('h1').text(), wrapper.find('.fleet__head .chip').text()]).toEqual(['#2001', 'New'])
    expect(texts(wrapper, '.fleet__request p')).toEqual([
      '4 × Pickup · With driver',
      '31/01/2027 — 30/04/2027',
      'Port Sudan',
      `${t('orders.client')}: Nile Traders — Amna — +249911111111`,
      'Air conditioning Spare tyre',
    ])
    expect(wrapper.find('.fleet__requirements').element.textContent).toBe('Air conditioning\nSpare tyre')
    const { openFile } = await import('@/core/files')
    await click(wrapper, t('fleet.viewAttachment'))
    expect(openFile).toHaveBeenCalledWith('FILE1')
    expect(texts(wrapper, '.history li')).toEqual(['14/12/2026, 12:00:00 — New', '15/12/2026, 12:00:00 — Searching'])
    expect(wrapper.find('.fleet__offer').exists()).toBe(false)
  })

  it.each([
    ['pending', ['take'], ['fleet.take'], [], { path: '/fleet-requests/F1/status', body: { to: 'processing' } }],
    ['not_found', ['take'], ['fleet.take'], [], { path: '/fleet-requests/F1/status', body: { to: 'processing' } }],
    ['processing', ['offer', 'not_found'], ['fleet.pick', 'fleet.notFound'], [], { path: '/fleet-requests/F1/status', body: { to: 'not_found' } }],
    [
      'found',
      ['offer', 'not_found', 'approve'],
      ['fleet.changeOffer', 'fleet.notFound'],
      ['fleet.approve', 'fleet.reject'],
      { path: '/fleet-requests/F1/status', body: { to: 'not_found' } },
    ],
    ['found', ['approve'], [], ['fleet.approve', 'fleet.reject'], null],
    ['approved', [], [], [], null],
  ])('%s with %j: only those controls; the last search button sends its request and reloads', async (status, actions, searchKeys, answerKeys, expected) => {
    const { wrapper, sent } = await mountFleet('/en/admin/fleet/F1', server(() => found({ status, actions })))
    const search = searchKeys.map(t)
    expect(texts(wrapper, '.fleet__search > .fleet__buttons button')).toEqual(search)
    expect(texts(wrapper, '.fleet__offer button')).toEqual(answerKeys.map(t))
    expect(wrapper.find('.fleet__offer .muted').exists()).toBe(answerKeys.length > 0)
    if (!expected) return
    await click(wrapper, search.at(-1)!)
    const post = posts(sent)[0]
    expect({ path: post?.path, body: post?.body }).toEqual(expected)
    expect(calls(sent).at(-1)).toBe('GET /fleet-requests/F1')
  })

  it('the offer: each vehicle with its price per unit, whose it is, and the contract total', async () => {
    const { wrapper } = await mountFleet('/en/admin/fleet/F1', server(() => found({ matches: [...offerMatches.slice(0, 1), { ...offerMatches[1], owner: 'Omar Partner' }] })))
    expect(wrapper.findAll('.fleet-match').map((match) => texts(match as unknown as VueWrapper, ':scope > span'))).toEqual([
      [`Hilux 4x4 · 2021 · Khartoum · KRT 1004 · ${t('brand')}`, '40,000 USD / Day'],
      ['Saloon car · Bahri · Omar Partner', '900,000 USD / Month'],
    ])
    expect(wrapper.findAll('.fleet-match img')).toHaveLength(1)
    expect(wrapper.find('.fleet__total').text()).toBe(`${t('fleet.total')}: 1,234.5 USD`)
    expect(wrapper.find('.fleet__offer .muted').text()).toBe(t('fleet.phoneAnswer'))
  })

  it('the editor of a request without an offer: SDG, nothing picked; the count in the button; unticking all disables it', async () => {
    const free = [freeVehicle('1'), freeVehicle('2'), freeVehicle('3'), freeVehicle('4'), freeVehicle('5', { owner: null })]
    const record = fleetRequest({ status: 'processing', actions: ['offer', 'not_found'] })
    const { wrapper, sent } = await mountFleet('/en/admin/fleet/F1', server(() => record, { free: () => answer(200, { data: free }) }))
    await click(wrapper, t('fleet.pick'))
    expect(calls(sent).at(-1)).toBe('GET /fleet-requests/F1/vehicles')
    // While open, the button that opens it is gone.
    expect(texts(wrapper, '.fleet__search > .fleet__buttons button')).toEqual([t('fleet.notFound')])
    expect(wrapper.find<HTMLSelectElement>('select[name=currency]').element.value).toBe('SDG')
    expect(texts(wrapper, '.offer-line__pick')[4]).toBe(`Hilux 4x4 · 2021 · Khartoum · KRT 5 · ${t('brand')}`)
    expect(texts(wrapper, '.offer-line__listed')[0]).toBe(`${t('fleet.listed')}: 40,000 SDG / Day (+10,000 SDG)`)
    const send = () => wrapper.find<HTMLButtonElement>('.offer-editor__send')
    expect([send().text(), send().element.disabled]).toEqual([`${t('fleet.makeOffer')} (0/4)`, true])

    const boxes = wrapper.findAll<HTMLInputElement>('.offer-line__pick input')
    for (const index of [0, 2, 4]) await boxes[index]!.setValue(true)
    expect([send().text(), send().element.disabled]).toEqual([`${t('fleet.makeOffer')} (3/4)`, false])
    expect(wrapper.findAll('.offer-line__price')).toHaveLength(3)
    const unitNames = wrapper.find('.offer-line__price select').findAll('option').map((option) => option.text())
    expect(unitNames).toEqual(['Day', 'Month'])

    for (const index of [0, 2, 4]) await boxes[index]!.setValue(false)
    expect([send().text(), send().element.disabled]).toEqual([`${t('fleet.makeOffer')} (0/4)`, true])
  })

  it('changing an offer: its vehicles open picked; sending posts the picks in order, closes the editor and shows the reload', async () => {
    const free = [freeVehicle('A'), freeVehicle('C'), freeVehicle('B', { type: 'salon' })]
    let record = found({ with_driver: false })
    const { wrapper, sent } = await mountFleet(
      '/en/admin/fleet/F1',
      server(() => record, {
        free: () => answer(200, { data: free }),
        posts: () => {
          record = found({ quoted_total: '99', currency: 'USD' })
          return answer(204)
        },
      }),
    )
    await click(wrapper, t('fleet.changeOffer'))
    expect(wrapper.find<HTMLSelectElement>('select[name=currency]').element.value).toBe('USD')
    const lines = wrapper.findAll('.offer-line')
    expect(
      lines.map((line) => [
        line.find<HTMLInputElement>('.offer-line__pick input').element.checked,
        line.find<HTMLInputElement>('.offer-line__price input').exists() ? line.find<HTMLInputElement>('.offer-line__price input').element.value : null,
        line.find<HTMLSelectElement>('.offer-line__price select').exists() ? line.find<HTMLSelectElement>('.offer-line__price select').element.value : null,
      ]),
    ).toEqual([
      [true, '40000', 'day'],
      [false, null, null],
      [true, '900000', 'month'],
    ])
    // Without drivers asked for, no driver price is shown.
    expect(texts(wrapper, '.offer-line__listed')[0]).toBe(`${t('fleet.listed')}: 40,000 SDG / Day`)

    await lines[1]!.find('.offer-line__pick input').setValue(true)
    await lines[1]!.find('.offer-line__price input').setValue('55.5')
    await wrapper.find('select[name=currency]').setValue('SDG')
    await wrapper.find('.offer-editor').trigger('submit')
    await flushPromises()
    expect(posts(sent).map((post) => [post.path, post.body])).toEqual([
      [
        '/fleet-requests/F1/matches',
        {
          currency: 'SDG',
          matches: [
            { vehicle_id: 'A', unit: 'day', price: 40000 },
            { vehicle_id: 'C', unit: 'day', price: 55.5 },
            { vehicle_id: 'B', unit: 'month', price: 900000 },
          ],
        },
      ],
    ])
    expect(calls(sent).at(-1)).toBe('GET /fleet-requests/F1')
    expect(wrapper.find('.offer-editor').exists()).toBe(false)
    expect(wrapper.find('.fleet__total').text()).toContain('99 USD')
  })

  it('a refused offer keeps the editor with the choices, the message and the matches error', async () => {
    const { wrapper, sent } = await mountFleet(
      '/en/admin/fleet/F1',
      server(() => found(), {
        free: () => answer(200, { data: [freeVehicle('A')] }),
        posts: () =>
          answer(422, { error: { code: 'VALIDATION', message: 'Not free: KRT 1004', fields: { matches: 'not_whole_months' } } }),
      }),
    )
    await click(wrapper, t('fleet.changeOffer'))
    await wrapper.find('.offer-line__price input').setValue('41000')
    await wrapper.find('.offer-editor').trigger('submit')
    await flushPromises()
    expect(calls(sent).slice(-2)).toEqual(['POST /fleet-requests/F1/matches', 'GET /fleet-requests/F1'])
    expect(wrapper.find('.fleet__error').text()).toBe('Not free: KRT 1004')
    expect(wrapper.find('.offer-editor .field-error').text()).toBe(t('errors.fields.not_whole_months'))
    expect(wrapper.find<HTMLInputElement>('.offer-line__price input').element.value).toBe('41000')
  })

  it('free vehicles that cannot be read: no editor, no message, the button stays; a second press asks again', async () => {
    let fail = true
    const { wrapper, sent } = await mountFleet(
      '/en/admin/fleet/F1',
      server(() => found(), {
        free: () => (fail ? answer(500, { error: { code: 'SERVER', message: 'Broken' } }) : answer(200, { data: [] })),
      }),
    )
    await click(wrapper, t('fleet.changeOffer'))
    expect(wrapper.find('.offer-editor').exists()).toBe(false)
    expect(wrapper.find('.form-error').exists()).toBe(false)
    fail = false
    await click(wrapper, t('fleet.changeOffer'))
    expect(calls(sent).filter((call) => call.endsWith('/vehicles'))).toHaveLength(2)
    expect(wrapper.find('.offer-editor .notice').text()).toBe(t('fleet.noFree'))
  })

  it('approving asks with the total formatted and sends it exactly as received; declining sends nothing', async () => {
    const { wrapper, sent } = await mountFleet('/en/admin/fleet/F1', server(() => found()))
    await click(wrapper, t('fleet.approve'))
    expect(await answerDialog(false)).toBe(i18n.global.t('fleet.confirmApprove', { total: '1,234.5 USD' }))
    expect(posts(sent)).toEqual([])
    await click(wrapper, t('fleet.approve'))
    await answerDialog(true)
    expect(posts(sent).map((post) => [post.path, post.body])).toEqual([['/fleet-requests/F1/approve', { total: '1234.50' }]])
    expect(calls(sent).at(-1)).toBe('GET /fleet-requests/F1')
  })

  it('rejecting asks first and sends the empty object; a refusal shows its message', async () => {
    const { wrapper, sent } = await mountFleet(
      '/en/admin/fleet/F1',
      server(() => found(), { posts: () => answer(409, { error: { code: 'FLEET_STATE', message: 'Already answered' } }) }),
    )
    await click(wrapper, t('fleet.reject'))
    expect(await answerDialog(true)).toBe(t('fleet.confirmReject'))
    expect(posts(sent).map((post) => [post.path, post.body])).toEqual([['/fleet-requests/F1/reject', {}]])
    expect(wrapper.find('.fleet__error').text()).toBe('Already answered')
  })

  it.each([
    ['admin', '/en/admin/fleet/F1', '/en/admin/rentals/R1'],
    ['organization', '/en/fleet/F1', '/en/bookings/R1'],
  ])('%s: approved, the booked vehicles link to their bookings; one box per period; an upload reloads', async (role, address, link) => {
    const charge = (id: string, start: string, end: string) => ({
      id,
      status: 'unpaid',
      amount: '100',
      currency: 'USD',
      can_pay: true,
      payments: [],
      period_start: start,
      period_end: end,
    })
    const record = fleetRequest({
      status: 'approved',
      actions: [],
      currency: 'USD',
      quoted_total: '300',
      matches: offerMatches.slice(0, 1),
      rentals: [
        { id: 'R1', number: 3001, type: 'hilux_4x4', plate: 'KRT 1004', status: 'active' },
        { id: 'R2', number: 3002, type: 'salon', plate: null, status: 'confirmed' },
      ],
      charges: [charge('C1', '2027-01-31', '2027-03-01'), charge('C2', '2027-03-01', '2027-03-31')],
    })
    const { wrapper, sent } = await mountFleet(address, server(() => record), role)
    expect(wrapper.findAll('.fleet-booking').map((booking) => texts(booking as unknown as VueWrapper, ':scope > *'))).toEqual([
      ['#3001', 'Hilux 4x4', 'KRT 1004', 'In use'],
      ['#3002', 'Saloon car', 'Confirmed'],
    ])
    expect(wrapper.find('.fleet-booking').attributes('href')).toBe(link)
    expect(texts(wrapper, '.fake-box')).toEqual(['31/01/2027 — 28/02/2027 contract', '01/03/2027 — 30/03/2027 contract'])
    expect(wrapper.find('.fleet__search').exists()).toBe(false)
    const before = sent.length
    await wrapper.findAll('.fake-box')[1]!.trigger('click')
    await flushPromises()
    expect(calls(sent).slice(before)).toEqual(['GET /fleet-requests/F1'])
  })

  it('an organization answering an offer: no phone hint, the same confirmation', async () => {
    const { wrapper, sent } = await mountFleet('/en/fleet/F1', server(() => found({ actions: ['approve'], organization: undefined })), 'organization')
    expect(wrapper.find('.fleet__offer .muted').exists()).toBe(false)
    expect(wrapper.find('.fleet__client').exists()).toBe(false)
    await click(wrapper, t('fleet.approve'))
    await answerDialog(true)
    expect(posts(sent).map((post) => post.body)).toEqual([{ total: '1234.50' }])
  })

  it('a load failure shows only its message; Arabic shows the Arabic city', async () => {
    const failed = await mountFleet('/en/admin/fleet/F1', () => answer(404, { error: { code: 'NOT_FOUND', message: 'No such request' } }))
    expect(failed.wrapper.text()).toBe('No such request')
    resetCore('ar')
    const { wrapper } = await mountFleet('/ar/admin/fleet/F1', server(() => found()))
    expect(wrapper.find('.fleet-match').text()).toContain('الخرطوم')
  })
})

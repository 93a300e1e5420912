import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { answer, calls, numberFaults, resetCore, typeDate, type SentRequest, t } from '@/core/testing'
import { addDays } from '@/core/dateText'
import { khartoumToday } from '@/core/format'
import { mountRentals } from './testing'

beforeEach(() => resetCore('en'))
afterEach(() => {
  document.body.innerHTML = ''
  resetCore()
})

const dayAndMonth = [
  { unit: 'hour', price: '10', driver_price: '5' },
  { unit: 'day', price: '100', driver_price: '20' },
  { unit: 'month', price: '2000', driver_price: null },
]

function vehicle(prices: (object | undefined)[] = dayAndMonth) {
  return {
    photo_url: '/api/v1/files/F/content?sig=1',
    type: 'salon',
    year: 2019,
    city: { name_ar: 'الخرطوم', name_en: 'Khartoum' },
    driver_available: true,
    prices,
  }
}

const clients = {
  data: [{ id: 'ORG1', name: 'Amna', organization_name: 'Nile Traders' }, { id: 'ORG2', name: 'Sara' }],
  meta: { total: 2, per_page: 100 },
}
const busy = [{ start_at: '2026-12-24T22:00:00Z', end_at: '2026-12-26T22:00:00Z' }]

type Post = (request: SentRequest) => Response
const created: Post = () => answer(201, { data: { id: 'R9' } })

function server(options: { prices?: (object | undefined)[]; post?: Post; failing?: string } = {}) {
  return (request: SentRequest) => {
    if (options.failing && request.path.startsWith(options.failing)) {
      return answer(503, { error: { code: 'SERVER', message: 'Try again later' } })
    }
    if (request.path === '/public/vehicles/V1') return answer(200, { data: vehicle(options.prices) })
    if (request.path === '/vehicles/V1/availability') return answer(200, { data: busy })
    if (request.path.startsWith('/users?')) return answer(200, clients)
    if (request.method === 'POST' && request.path === '/rentals') return (options.post ?? created)(request)
    return answer(404, { error: { code: 'NOT_FOUND', message: 'Not found' } })
  }
}

const posts = (sent: SentRequest[]) => sent.filter((request) => request.method === 'POST')

async function send(wrapper: VueWrapper) {
  await wrapper.find('form.booking-form').trigger('submit')
  await flushPromises()
}

const preview = (wrapper: VueWrapper) => wrapper.find('.booking-form__preview').text()

describe('vehicle page', () => {
  it('staff: vehicle, prices, busy periods and the clients; opens on the day unit', async () => {
    const { wrapper, sent } = await mountRentals('/en/vehicles/V1', server())
    expect(calls(sent)).toEqual([
      'GET /public/vehicles/V1',
      'GET /vehicles/V1/availability',
      'GET /users?role=organization&status=active&per_page=100',
    ])
    expect(wrapper.find('h1').text()).toBe('Saloon car · 2019')
    expect(wrapper.find('img.vehicle__photo').attributes('alt')).toBe('Saloon car')
    expect(wrapper.findAll('.vehicle__prices li').map((item) => item.text())).toEqual([
      '10 SDG / Hour · Driver: 5 SDG',
      '100 SDG / Day · Driver: 20 SDG',
      '2,000 SDG / Month',
    ])
    expect(wrapper.text()).toContain(t('rental.driverAvailable'))
    expect(wrapper.find('.booking-form__busy').text()).toBe(`${t('rental.busy')}25/12/2026 — 26/12/2026`)
    expect(wrapper.findAll('select[name=organization_id] option').map((option) => option.text())).toEqual(['Nile Traders', 'Sara'])
    expect((wrapper.find('select[name=unit]').element as HTMLSelectElement).value).toBe('day')
    const date = wrapper.find('input[name=start_at]')
    const today = khartoumToday()
    expect((date.element as HTMLInputElement).value).toBe(today.split('-').reverse().join('/'))
    expect(await typeDate(date, addDays(today, -1).split('-').reverse().join('/'))).toBe('too_small')
    expect(wrapper.find('input[name=time]').exists()).toBe(false)
    expect(await numberFaults(wrapper.find('input[name=duration]'), ['365', '366'])).toEqual(['', 'too_big'])
    await wrapper.find('input[name=duration]').setValue('1')
    expect(preview(wrapper)).toBe('100 SDG')
  })

  it('a vehicle priced by the month alone opens on months: 1 to 24, no time box, no driver box', async () => {
    const { wrapper } = await mountRentals('/en/vehicles/V1', server({ prices: [dayAndMonth[2]] }), 'organization')
    expect((wrapper.find('select[name=unit]').element as HTMLSelectElement).value).toBe('month')
    const duration = wrapper.find('input[name=duration]')
    expect(await numberFaults(duration, ['0', '1', '24', '25', '1.5'])).toEqual(['too_small', '', '', 'too_big', 'not_multiple_of'])
    expect(wrapper.find('label:has(input[name=duration])').text()).toContain('Duration (Month)')
    expect(wrapper.find('input[name=time]').exists()).toBe(false)
    expect(wrapper.find('input[name=with_driver]').exists()).toBe(false)
  })

  it('hours show the time box at 09:00 and send the date, T and the time; the new booking opens', async () => {
    const { wrapper, sent, router } = await mountRentals('/en/vehicles/V1', server())
    await wrapper.find('select[name=organization_id]').setValue('ORG2')
    await wrapper.find('select[name=unit]').setValue('hour')
    const time = wrapper.find('input[name=time]')
    expect((time.element as HTMLInputElement).value).toBe('09:00')
    // A day ahead of whatever today is: the box takes no day before today.
    const day = addDays(khartoumToday(), 5)
    await wrapper.find('input[name=start_at]').setValue(day.split('-').reverse().join('/'))
    await wrapper.find('input[name=duration]').setValue('5')
    await send(wrapper)
    expect(posts(sent)[0]!.body).toEqual({
      vehicle_id: 'V1',
      unit: 'hour',
      start_at: `${day}T09:00`,
      duration: 5,
      with_driver: false,
      organization_id: 'ORG2',
    })
    expect(router.currentRoute.value.fullPath).toBe('/en/admin/rentals/R9')
  })

  it('the driver follows the unit: a unit without a driver price unticks and hides the box; the preview follows', async () => {
    const { wrapper, sent } = await mountRentals('/en/vehicles/V1', server())
    await wrapper.find('input[name=duration]').setValue('3')
    await wrapper.find('input[name=with_driver]').setValue(true)
    expect(preview(wrapper)).toBe('360 SDG')
    await wrapper.find('input[name=duration]').setValue('')
    expect(preview(wrapper)).toBe('0 SDG')
    await wrapper.find('input[name=duration]').setValue('3')
    await wrapper.find('select[name=unit]').setValue('month')
    expect(wrapper.find('input[name=with_driver]').exists()).toBe(false)
    expect(preview(wrapper)).toBe('6,000 SDG')
    // Back on a unit with a driver: the box is there again, unticked.
    await wrapper.find('select[name=unit]').setValue('day')
    expect((wrapper.find('input[name=with_driver]').element as HTMLInputElement).checked).toBe(false)
    await wrapper.find('select[name=organization_id]').setValue('ORG1')
    await send(wrapper)
    expect(posts(sent)[0]!.body).toMatchObject({ unit: 'day', with_driver: false })
  })

  it('a refused send shows its errors and keeps the key for a retry; any change makes a new key', async () => {
    let refuse = 2
    const post: Post = () =>
      refuse-- > 0
        ? answer(422, { error: { code: 'VALIDATION', message: 'Check the form', fields: { start_at: 'past' } } })
        : created({} as SentRequest)
    const { wrapper, sent, router } = await mountRentals('/en/vehicles/V1', server({ post }))
    await wrapper.find('select[name=organization_id]').setValue('ORG1')
    await send(wrapper)
    expect(wrapper.find('.booking-form .form-error').text()).toBe('Check the form')
    expect(wrapper.find('label:has(input[name=start_at]) .field-error').text()).toBe(t('errors.fields.past'))
    await send(wrapper)
    await wrapper.find('textarea[name=notes]').setValue('Airport pickup')
    await send(wrapper)
    const keys = posts(sent).map((request) => request.headers.get('Idempotency-Key'))
    expect(keys).toHaveLength(3)
    expect(keys[0]).toMatch(/^[0-9a-f-]{36}$/)
    expect(keys[1]).toBe(keys[0])
    expect(keys[2]).not.toBe(keys[0])
    expect(posts(sent)[2]!.body).toMatchObject({ notes: 'Airport pickup' })
    expect(router.currentRoute.value.name).toBe('admin-rental')
  })

  it('an organization books for itself and its booking opens on its own route', async () => {
    const { wrapper, sent, router } = await mountRentals('/en/vehicles/V1', server(), 'organization')
    expect(calls(sent)).toEqual(['GET /public/vehicles/V1', 'GET /vehicles/V1/availability'])
    expect(wrapper.find('select[name=organization_id]').exists()).toBe(false)
    await send(wrapper)
    expect(posts(sent)[0]!.body).not.toHaveProperty('organization_id')
    expect(router.currentRoute.value.fullPath).toBe('/en/bookings/R9')
  })

  it.each([
    ['nobody signed in', null, {}],
    ['a vehicle partner', 'vehicle_partner', {}],
    ['an organization with an unverified e-mail', 'organization', { email_verified: false }],
  ])('%s: no form and no availability asked', async (_, role, account) => {
    const { wrapper, sent } = await mountRentals('/en/vehicles/V1?from=list', server(), role, account)
    expect(calls(sent)).toEqual(['GET /public/vehicles/V1'])
    expect(wrapper.find('form').exists()).toBe(false)
    if (role) expect(wrapper.find('.notice').text()).toBe(t('rental.organizationsOnly'))
    else {
      const link = new URL(wrapper.find('a.button').attributes('href')!, 'http://console')
      expect([link.pathname, link.searchParams.get('next')]).toEqual(['/en/login', '/en/vehicles/V1?from=list'])
    }
  })

  it('the vehicle that cannot be read: only the message', async () => {
    const { wrapper } = await mountRentals('/en/vehicles/V1', server({ failing: '/public/' }))
    expect(wrapper.text()).toBe('Try again later')
  })

  it.each([['/vehicles/V1/availability'], ['/users']])('%s failing: its message above the vehicle, which stays', async (failing) => {
    const { wrapper } = await mountRentals('/en/vehicles/V1', server({ failing }))
    expect(wrapper.find('.vehicle > .form-error').text()).toBe('Try again later')
    expect(wrapper.find('h1').text()).toBe('Saloon car · 2019')
    expect(wrapper.findAll('select[name=organization_id] option')).toHaveLength(0)
  })
})

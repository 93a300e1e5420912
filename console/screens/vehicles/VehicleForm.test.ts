import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { answer, calls, resetCore, type SentRequest } from '@/core/testing'
import { i18n } from '@/i18n'
import VehicleForm from './VehicleForm.vue'
import { choose, mountVehicles, record } from './testing'
import type { Vehicle } from './vehicle'

beforeEach(() => resetCore('en'))
afterEach(() => {
  document.body.innerHTML = ''
  resetCore()
})

const t = (key: string) => i18n.global.t(key)
const states = [
  { id: 'S1', cities: [{ id: 'C1', name_ar: 'الخرطوم', name_en: 'Khartoum' }, { id: 'C2', name_ar: 'بحري', name_en: 'Bahri' }] },
  { id: 'S2', cities: [{ id: 'C3', name_ar: 'مدني', name_en: 'Wad Madani' }] },
]
const people = (role: string) =>
  role === 'organization'
    ? [{ id: 'ORG1', name: 'Amna', organization_name: 'Nile Traders', phone: '0911111111' }]
    : [{ id: 'VP1', name: 'Hassan', organization_name: null, phone: '0922222222' }]

type Reply = (request: SentRequest) => Response | 'offline' | undefined

/** The platform: reference data, users and files, then `reply` for the vehicle requests. */
function server(reply: Reply = () => undefined) {
  let uploads = 0
  return (request: SentRequest) => {
    const own = reply(request)
    if (own) return own
    if (request.path === '/reference/states') return answer(200, { data: states })
    if (request.path.startsWith('/users?')) {
      const role = new URLSearchParams(request.path.split('?')[1]).get('role')!
      return answer(200, { data: people(role), meta: { total: 1, per_page: 100 } })
    }
    if (request.path === '/files') return answer(201, { data: { id: `F${++uploads}` } })
    if (request.method === 'POST' && request.path === '/vehicles') return answer(201, { data: created(request) })
    if (request.method === 'PATCH') return answer(200, { data: created(request) })
    return answer(404, { error: { code: 'NOT_FOUND', message: 'Not found' } })
  }
}
/** The vehicle the platform answers a save with: what was sent, under review. */
const created = (request: SentRequest): Vehicle => {
  const body = request.body as Partial<Vehicle>
  return record({ ...body, id: 'NEW', approval: 'under_review', prices: [], photo_url: null } as Partial<Vehicle>)
}

const field = (wrapper: VueWrapper, name: string) => wrapper.find(`[name="${name}"]`)
const value = (wrapper: VueWrapper, name: string) => (field(wrapper, name).element as HTMLInputElement).value
const save = async (wrapper: VueWrapper) => {
  await wrapper.find('form.vehicle__form').trigger('submit')
  await flushPromises()
}

async function fillNew(wrapper: VueWrapper) {
  await field(wrapper, 'plate').setValue('krt 77')
  await field(wrapper, 'city_id').setValue('C3')
  await field(wrapper, 'prices.month').setValue('400000')
  await field(wrapper, 'prices.hour').setValue('900')
  await choose(field(wrapper, 'photo'), 'car.png', 'image/png')
  await choose(field(wrapper, 'licence'), 'licence.pdf', 'application/pdf')
}

describe('vehicle form, new vehicle by staff', () => {
  it('offers the company and the active organizations then partners; cities of every state', async () => {
    const { wrapper, sent } = await mountVehicles(VehicleForm, '/en/admin/vehicles/new', server())
    expect(calls(sent)).toEqual([
      'GET /reference/states',
      'GET /users?role=organization&status=active&per_page=100',
      'GET /users?role=vehicle_partner&status=active&per_page=100',
    ])
    expect(wrapper.find('h1').text()).toBe('Add a vehicle')
    expect(field(wrapper, 'owner_id').findAll('option').map((option) => option.text())).toEqual([
      'Dunvelo',
      'Nile Traders — 0911111111',
      'Hassan — 0922222222',
    ])
    expect(field(wrapper, 'city_id').findAll('option').map((option) => option.text())).toEqual(['Khartoum', 'Bahri', 'Wad Madani'])
    expect(value(wrapper, 'type')).toBe('hilux_4x4')
    expect(wrapper.find('.review').exists()).toBe(false)
    expect(wrapper.findAll('input[type=file][required]')).toHaveLength(2)
  })

  it('uploads the picture then the licence, creates, replaces the address, and saves again by PATCH', async () => {
    const { wrapper, router, sent } = await mountVehicles(VehicleForm, '/en/admin', server())
    await router.push('/en/admin/vehicles/new')
    await flushPromises()
    await fillNew(wrapper)
    await field(wrapper, 'owner_id').setValue('VP1')
    await save(wrapper)

    const posted = sent.filter((request) => request.method !== 'GET')
    expect(calls(posted)).toEqual(['POST /files', 'POST /files', 'POST /vehicles'])
    const parts = posted.slice(0, 2).map((request) => request.body as FormData)
    expect(parts.map((form) => form.get('purpose'))).toEqual(['vehicle_photo', 'vehicle_licence'])
    expect(parts.map((form) => (form.get('file') as File).name)).toEqual(['car.png', 'licence.pdf'])
    expect(posted[2]!.body).toEqual({
      type: 'hilux_4x4',
      plate: 'krt 77',
      city_id: 'C3',
      year: null,
      driver_available: false,
      photo_file_id: 'F1',
      licence_file_id: 'F2',
      prices: [
        { unit: 'hour', price: 900 },
        { unit: 'month', price: 400000 },
      ],
      owner_id: 'VP1',
    })
    expect(router.currentRoute.value.fullPath).toBe('/en/admin/vehicles/NEW')
    expect(wrapper.find('h1').text()).toBe('Vehicle')
    expect(wrapper.find('.notice--success').text()).toBe('Saved.')
    expect(field(wrapper, 'owner_id').exists()).toBe(false)
    // The review card of the new vehicle is there without loading it again.
    expect(wrapper.find('.review').exists()).toBe(true)
    expect(calls(sent).filter((call) => call === 'GET /vehicles/NEW')).toEqual([])

    await field(wrapper, 'plate').setValue('KRT 78')
    await save(wrapper)
    const again = sent.filter((request) => request.method !== 'GET').slice(3)
    expect(calls(again)).toEqual(['PATCH /vehicles/NEW'])
    expect(again[0]!.body).toMatchObject({ plate: 'KRT 78', photo_file_id: 'F1', licence_file_id: 'F2' })
    expect(again[0]!.body).not.toHaveProperty('owner_id')

    router.back()
    await flushPromises()
    expect(router.currentRoute.value.fullPath).toBe('/en/admin')
  })

  it('sends no owner_id while the company is chosen', async () => {
    const { wrapper, sent } = await mountVehicles(VehicleForm, '/en/admin/vehicles/new', server())
    await fillNew(wrapper)
    await save(wrapper)
    expect(sent.find((request) => request.path === '/vehicles')!.body).not.toHaveProperty('owner_id')
  })

  it.each([
    ['the second filled price of the list', { 'prices.1.price': 'too_big' }, [undefined, undefined, 'too_big']],
    ['the prices as a whole', { prices: 'too_small' }, ['too_small', undefined, undefined]],
  ])('a refusal of %s shows at its box', async (_, fields, shown) => {
    const refusal = answer(422, { error: { code: 'VALIDATION', message: 'Check the fields.', fields } })
    const { wrapper } = await mountVehicles(
      VehicleForm,
      '/en/admin/vehicles/new',
      server((request) => (request.path === '/vehicles' ? refusal : undefined)),
    )
    // The hour and month boxes are filled: the month's price is the list's second entry.
    await fillNew(wrapper)
    await save(wrapper)
    const errorAt = (name: string) => field(wrapper, name).element.closest('.field')!.querySelector('.field-error')?.textContent
    expect(['prices.hour', 'prices.day', 'prices.month'].map(errorAt)).toEqual(shown.map((code) => code && t(`errors.fields.${code}`)))
  })

  it('a refused save shows each error at its field, keeps the input, and uploads the chosen files again', async () => {
    let refusal: Response | undefined = answer(422, {
      error: { code: 'VALIDATION', message: 'Check the fields.', fields: { plate: 'taken', prices: 'too_small' } },
    })
    const { wrapper, sent } = await mountVehicles(
      VehicleForm,
      '/en/admin/vehicles/new',
      server((request) => (request.path === '/vehicles' ? refusal : undefined)),
    )
    await fillNew(wrapper)
    await save(wrapper)
    expect(wrapper.find('.vehicle__form .form-error').text()).toBe('Check the fields.')
    const errorAt = (name: string) => field(wrapper, name).element.closest('.field')!.querySelector('.field-error')?.textContent
    expect(errorAt('plate')).toBe(t('errors.fields.taken'))
    expect(errorAt('prices.hour')).toBe(t('errors.fields.too_small'))
    expect(value(wrapper, 'plate')).toBe('krt 77')
    expect(value(wrapper, 'prices.month')).toBe('400000')

    refusal = undefined
    await save(wrapper)
    expect(calls(sent.filter((request) => request.method !== 'GET'))).toEqual([
      'POST /files',
      'POST /files',
      'POST /vehicles',
      'POST /files',
      'POST /files',
      'POST /vehicles',
    ])
    expect(sent.at(-1)!.body).toMatchObject({ photo_file_id: 'F3', licence_file_id: 'F4' })
  })

  it('an upload refused by the platform is shown at the box of that file, and nothing is created', async () => {
    const { wrapper, sent } = await mountVehicles(
      VehicleForm,
      '/en/admin/vehicles/new',
      server((request) =>
        request.path === '/files' && (request.body as FormData).get('purpose') === 'vehicle_licence'
          ? answer(422, { error: { code: 'VALIDATION', message: 'Bad file.', fields: { file: 'file_type' } } })
          : undefined,
      ),
    )
    await fillNew(wrapper)
    await save(wrapper)
    const errorAt = (name: string) => field(wrapper, name).element.closest('.field')!.querySelector('.field-error')?.textContent
    expect(errorAt('licence')).toBe(t('errors.fields.file_type'))
    expect(errorAt('photo')).toBeUndefined()
    expect(sent.some((request) => request.path === '/vehicles')).toBe(false)
  })

  it('the owner lists cannot be read: the message shows and the company is the only choice', async () => {
    const { wrapper } = await mountVehicles(
      VehicleForm,
      '/en/admin/vehicles/new',
      server((request) => (request.path.includes('vehicle_partner') ? 'offline' : undefined)),
    )
    expect(wrapper.find('.vehicle > .form-error').text()).toBe(t('errors.offline'))
    expect(field(wrapper, 'owner_id').findAll('option').map((option) => option.text())).toEqual(['Dunvelo'])
    expect(field(wrapper, 'plate').exists()).toBe(true)
  })
})

describe('vehicle form, existing vehicle', () => {
  const opened = (vehicle: Vehicle, reply: Reply = () => undefined, role = 'admin') =>
    mountVehicles(
      VehicleForm,
      role === 'admin' ? '/en/admin/vehicles/V1' : '/en/my-vehicles/V1',
      server((request) => {
        const own = reply(request)
        if (own) return own
        if (request.path === '/vehicles/V1') return answer(200, { data: vehicle })
        return undefined
      }),
      role,
    )

  it('fills the form from the record and asks for files only when it has none', async () => {
    const { wrapper, sent } = await opened(record({ licence_file_id: null }))
    expect(calls(sent)).toEqual(['GET /reference/states', 'GET /vehicles/V1'])
    expect(value(wrapper, 'plate')).toBe('KRT V1')
    expect(value(wrapper, 'city_id')).toBe('C2')
    expect(value(wrapper, 'year')).toBe('2019')
    expect(['hour', 'day', 'month'].map((unit) => value(wrapper, `prices.${unit}`))).toEqual(['', '25000', '600000.5'])
    expect((field(wrapper, 'photo').element as HTMLInputElement).required).toBe(false)
    expect((field(wrapper, 'licence').element as HTMLInputElement).required).toBe(true)
    expect(wrapper.find('.vehicle__owner').text()).toBe('Nile Traders — 0912345678')
    expect(wrapper.find('img.vehicle__photo').attributes('src')).toMatch(/\/api\/v1\/files\/PHOTO1\/content\?expires=1&sig=x$/)
    expect(wrapper.find('.review').text()).not.toContain('View licence')
  })

  it.each([
    ['with a driver: the boxes of its priced units, pre-filled', true, 'under_review', 'Approve', ['', '90000'], { day: 0, month: 90000 }],
    ['without a driver: no boxes and an empty record', false, 'under_review', 'Approve', [], {}],
    ['approved: the button saves driver prices', true, 'approved', 'Save driver prices', ['', '90000'], { day: 0, month: 90000 }],
  ])('approval %s', async (_, driver, approval, button, shown, sentPrices) => {
    const vehicle = record({ driver_available: driver, approval: approval as Vehicle['approval'] })
    const { wrapper, sent } = await opened(vehicle, (request) =>
      request.path === '/vehicles/V1/approve' ? answer(200, { data: { ...vehicle, approval: 'approved' } }) : undefined,
    )
    const boxes = wrapper.findAll('.review__prices input')
    expect(boxes.map((box) => (box.element as HTMLInputElement).value)).toEqual(shown)
    expect(wrapper.findAll('.review__prices .field-label').map((label) => label.text())).toEqual(
      driver ? ['Driver / Day', 'Driver / Month'] : [],
    )
    if (driver) await boxes[0]!.setValue('0')
    const submit = wrapper.find('.review__form button[type=submit]')
    expect(submit.text()).toBe(button)
    await wrapper.find('.review__form').trigger('submit')
    await flushPromises()
    expect(sent.at(-1)!.body).toEqual({ driver_prices: sentPrices })
    expect(wrapper.find('.vehicle__head').text()).toContain('Approved')
  })

  it('rejecting sends the reason; the rejected vehicle shows it and neither review form', async () => {
    const vehicle = record()
    const { wrapper, sent } = await opened(vehicle, (request) =>
      request.path === '/vehicles/V1/reject'
        ? answer(200, { data: { ...vehicle, approval: 'rejected', rejection_reason: (request.body as { reason: string }).reason } })
        : undefined,
    )
    await field(wrapper, 'reason').setValue('The licence has expired.')
    await wrapper.find('.review__reject').trigger('submit')
    await flushPromises()
    expect(sent.at(-1)!.body).toEqual({ reason: 'The licence has expired.' })
    expect(wrapper.find('.vehicle__reason').text()).toBe('Reason: The licence has expired.')
    expect(wrapper.find('.review__form').exists()).toBe(false)
    expect(wrapper.find('.review__reject').exists()).toBe(false)
    expect(wrapper.find('.review').text()).toContain('View licence')
    expect(wrapper.find('.vehicle__head').text()).toContain('Rejected')
  })

  it('pausing replaces unsaved edits with the answer; resuming is offered next', async () => {
    const vehicle = record()
    const { wrapper, sent } = await opened(vehicle, (request) =>
      request.path === '/vehicles/V1/pause' ? answer(200, { data: { ...vehicle, service_status: 'paused' } }) : undefined,
    )
    await field(wrapper, 'plate').setValue('EDITED')
    await field(wrapper, 'prices.hour').setValue('5')
    await wrapper.find('.vehicle > div > button').trigger('click')
    expect(wrapper.find('.vehicle > div > button').attributes('disabled')).toBeDefined()
    await flushPromises()
    expect(calls(sent).at(-1)).toBe('POST /vehicles/V1/pause')
    expect(sent.at(-1)!.body).toEqual({})
    expect(value(wrapper, 'plate')).toBe('KRT V1')
    expect(value(wrapper, 'prices.hour')).toBe('')
    expect(wrapper.find('.vehicle > div > button').text()).toBe('Offer it again')
    expect(wrapper.find('.vehicle__head').text()).toContain('Not offered')
  })

  it.each([
    ['a save', 'PATCH /vehicles/V1', '.vehicle__form .form-error'],
    ['a rejection', 'POST /vehicles/V1/reject', '.vehicle > .form-error'],
  ])('%s refused as stale reloads the vehicle, says so, and goes on from the stored version', async (_, refused, message) => {
    let reads = 0
    const { wrapper, sent } = await opened(record(), (request) => {
      if (`${request.method} ${request.path}` === refused && (request.body as { version?: number }).version === 3)
        return answer(409, { error: { code: 'STALE', message: 'Changed by someone else meanwhile.' } })
      if (request.path === '/vehicles/V1')
        return answer(200, { data: ++reads === 1 ? record({ version: 3 }) : record({ version: 4, year: 2021 }) })
      return undefined
    })
    await field(wrapper, 'plate').setValue('EDITED')
    await field(wrapper, 'reason').setValue('Blurred licence')
    const send = () => (refused.startsWith('PATCH') ? save(wrapper) : wrapper.find('.review__reject').trigger('submit'))
    await send()
    await flushPromises()
    expect(calls(sent).slice(-2)).toEqual([refused, 'GET /vehicles/V1'])
    expect((sent.at(-2)!.body as { version: number }).version).toBe(3)
    expect(value(wrapper, 'year')).toBe('2021')
    expect(value(wrapper, 'plate')).toBe('KRT V1')
    expect(wrapper.find(message).text()).toBe('Changed by someone else meanwhile.')

    await send()
    await flushPromises()
    expect((sent.at(-1)!.body as { version: number }).version).toBe(4)
  })

  it('a refused review action shows its message at the top and its errors at the driver boxes', async () => {
    const { wrapper } = await opened(record(), (request) =>
      request.path === '/vehicles/V1/approve'
        ? answer(422, { error: { code: 'VALIDATION', message: 'Not allowed.', fields: { driver_prices: 'no_price' } } })
        : undefined,
    )
    await wrapper.findAll('.review__prices input')[0]!.setValue('10')
    await wrapper.find('.review__form').trigger('submit')
    await flushPromises()
    expect(wrapper.find('.vehicle > .form-error').text()).toBe('Not allowed.')
    expect(wrapper.find('.review__prices .field-error').text()).toBe(t('errors.fields.no_price'))
    expect(wrapper.find('.vehicle__form .form-error').exists()).toBe(false)
  })

  it('shows the approved notice; an owner sees no review card and no owner choice', async () => {
    const { wrapper } = await opened(record({ approval: 'approved' }), undefined, 'vehicle_partner')
    expect(wrapper.find('.vehicle__form .notice').text()).toBe(t('rental.recheck'))
    expect(wrapper.find('.review').exists()).toBe(false)
    expect(field(wrapper, 'owner_id').exists()).toBe(false)
    expect(wrapper.find('.vehicle > div > button').text()).toBe('Stop offering it')
  })

  it('opening "Add a vehicle" from a vehicle empties the form and forgets what was said about that vehicle', async () => {
    const { wrapper, router, sent } = await opened(record(), (request) =>
      request.method === 'PATCH' ? answer(422, { error: { code: 'VALIDATION', message: 'No.', fields: { plate: 'taken' } } }) : undefined,
    )
    await save(wrapper)
    expect(wrapper.find('.vehicle__form .form-error').exists()).toBe(true)
    await router.push('/en/admin/vehicles/new')
    await flushPromises()
    expect(calls(sent).slice(-3)).toEqual([
      'GET /reference/states',
      'GET /users?role=organization&status=active&per_page=100',
      'GET /users?role=vehicle_partner&status=active&per_page=100',
    ])
    expect(wrapper.find('h1').text()).toBe('Add a vehicle')
    expect(value(wrapper, 'plate')).toBe('')
    expect(value(wrapper, 'prices.month')).toBe('')
    expect(wrapper.findAll('.form-error, .field-error, .review, .vehicle__owner')).toHaveLength(0)
  })

  it('a load failure shows its message at the top and leaves the form usable', async () => {
    const { wrapper } = await opened(record(), (request) =>
      request.path === '/vehicles/V1' ? answer(404, { error: { code: 'NOT_FOUND', message: 'No such vehicle.' } }) : undefined,
    )
    expect(wrapper.find('.vehicle > .form-error').text()).toBe('No such vehicle.')
    expect(field(wrapper, 'plate').exists()).toBe(true)
  })
})

describe('vehicle form, owner', () => {
  it('creates its own vehicle without an owner and moves to its own address', async () => {
    const { wrapper, router, sent } = await mountVehicles(VehicleForm, '/en/my-vehicles/new', server(), 'vehicle_partner')
    expect(calls(sent)).toEqual(['GET /reference/states'])
    expect(field(wrapper, 'owner_id').exists()).toBe(false)
    await fillNew(wrapper)
    await save(wrapper)
    expect(sent.find((request) => request.path === '/vehicles')!.body).not.toHaveProperty('owner_id')
    expect(router.currentRoute.value.fullPath).toBe('/en/my-vehicles/NEW')
    expect(wrapper.find('.review').exists()).toBe(false)
  })
})

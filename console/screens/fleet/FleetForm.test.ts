import { describe, expect, it, vi } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { answer, calls, freshScreenEachTest, typeDate, type SentRequest } from '@/core/testing'
import { pickFile } from '@/screens/payments/testing'
import { fleetRequest, mountFleet } from './testing'

freshScreenEachTest()

const organizations = {
  data: [
    { id: 'ORG1', name: 'Amna', organization_name: 'Nile Traders' },
    { id: 'ORG2', name: 'Omar', organization_name: null },
  ],
  meta: { total: 2, per_page: 100 },
}

type Reply = (request: SentRequest) => Response

function server(post: Reply = () => answer(201, { data: { id: 'F9' } }), users: Reply = () => answer(200, organizations)) {
  return (request: SentRequest) => {
    if (request.path.startsWith('/users?')) return users(request)
    if (request.path === '/files') return answer(201, { data: { id: 'FILE1' } })
    // The new request's detail, opened after sending.
    if (request.method === 'GET') return answer(200, { data: fleetRequest({ id: 'F9' }) })
    return post(request)
  }
}

async function fill(wrapper: VueWrapper) {
  await wrapper.find('select[name=vehicle_type]').setValue('minibus')
  await wrapper.find('input[name=vehicle_count]').setValue('3')
  await wrapper.find('input[name=start_date]').setValue('05/01/2030')
  await wrapper.find('input[name=end_date]').setValue('04/02/2030')
  await wrapper.find('input[name=location]').setValue('Kassala')
  await wrapper.find('input[name=with_driver]').setValue(true)
}

async function submit(wrapper: VueWrapper) {
  await wrapper.find('form').trigger('submit')
  await flushPromises()
}

describe('fleet request form', () => {
  it('starts with one 4x4 from today in Khartoum; the date boxes refuse the past and an end before the start', async () => {
    // 23:00 UTC is already the next day in Khartoum.
    vi.useFakeTimers({ toFake: ['Date'], now: new Date('2029-12-31T23:00:00Z') })
    try {
      const { wrapper } = await mountFleet('/en/admin/fleet/new', server())
      const start = wrapper.find<HTMLInputElement>('input[name=start_date]')
      const end = wrapper.find<HTMLInputElement>('input[name=end_date]')
      expect([
        wrapper.find<HTMLSelectElement>('select[name=vehicle_type]').element.value,
        wrapper.find<HTMLInputElement>('input[name=vehicle_count]').element.value,
        start.element.value,
      ]).toEqual(['suv_4x4', '1', '01/01/2030'])
      expect([await typeDate(end, '31/12/2029'), await typeDate(end, '01/01/2030'), await typeDate(start, '31/12/2029')]).toEqual(
        ['too_small', '', 'too_small'],
      )
      await start.setValue('10/01/2030')
      expect([await typeDate(end, '09/01/2030'), await typeDate(end, '10/01/2030')]).toEqual(['too_small', ''])
    } finally {
      vi.useRealTimers()
    }
  })

  it('staff: the client among the active organizations, nothing chosen; the body; then the new request', async () => {
    const { wrapper, sent, router } = await mountFleet('/en/admin/fleet/new', server())
    const client = wrapper.find<HTMLSelectElement>('select[name=organization_id]')
    expect(client.findAll('option').map((option) => option.text())).toEqual(['Nile Traders', 'Omar'])
    expect(client.element.value).toBe('')
    await fill(wrapper)
    await client.setValue('ORG2')
    await submit(wrapper)
    const post = sent.find((request) => request.method === 'POST')!
    expect([post.path, post.body]).toEqual([
      '/fleet-requests',
      {
        vehicle_type: 'minibus',
        vehicle_count: 3,
        start_date: '2030-01-05',
        end_date: '2030-02-04',
        location: 'Kassala',
        with_driver: true,
        organization_id: 'ORG2',
      },
    ])
    expect(router.currentRoute.value.fullPath).toBe('/en/admin/fleet/F9')
  })

  it('staff without the client choices: the required select stays empty, the failure unshown', async () => {
    const { wrapper, sent } = await mountFleet(
      '/en/admin/fleet/new',
      server(undefined, () => answer(500, { error: { code: 'SERVER', message: 'Broken' } })),
    )
    const client = wrapper.find<HTMLSelectElement>('select[name=organization_id]')
    expect([client.findAll('option').length, client.element.required, client.element.checkValidity()]).toEqual([0, true, false])
    expect(wrapper.find('.form-error').exists()).toBe(false)
    expect(calls(sent)).toEqual(['GET /users?role=organization&status=active&per_page=100'])
  })

  it('an organization: no client asked or sent; its attachment stored first, again after a refusal', async () => {
    let refuse = true
    const { wrapper, sent, router } = await mountFleet(
      '/en/fleet/new',
      server(() => {
        if (!refuse) return answer(201, { data: { id: 'F9' } })
        refuse = false
        return answer(422, { error: { code: 'VALIDATION', message: 'Check the form', fields: { attachment_file_id: 'invalid_value' } } })
      }),
      'organization',
    )
    expect(wrapper.find('select[name=organization_id]').exists()).toBe(false)
    await fill(wrapper)
    await wrapper.find('textarea[name=requirements]').setValue('Air conditioning\nSpare tyre')
    await pickFile(wrapper.find('input[name=attachment]'), new File(['%PDF'], 'terms.pdf', { type: 'application/pdf' }))
    await submit(wrapper)
    expect(wrapper.find('.form-error').text()).toBe('Check the form')
    expect(wrapper.find('.field-error').exists()).toBe(true)

    await submit(wrapper)
    expect(calls(sent)).toEqual(['POST /files', 'POST /fleet-requests', 'POST /files', 'POST /fleet-requests', 'GET /fleet-requests/F9'])
    const upload = sent[0]!.body as FormData
    expect([upload.get('purpose'), (upload.get('file') as File).name]).toEqual(['attachment', 'terms.pdf'])
    expect(sent[3]!.body).toMatchObject({ requirements: 'Air conditioning\nSpare tyre', attachment_file_id: 'FILE1' })
    expect(sent[3]!.body).not.toHaveProperty('organization_id')
    expect(router.currentRoute.value.fullPath).toBe('/en/fleet/F9')
  })

  it('a refused upload shows at the attachment and sends no request', async () => {
    const { wrapper, sent } = await mountFleet(
      '/en/fleet/new',
      (request) =>
        request.path === '/files'
          ? answer(422, { error: { code: 'VALIDATION', message: 'Bad file', fields: { file: 'file_type' } } })
          : answer(201, { data: { id: 'F9' } }),
      'organization',
    )
    await fill(wrapper)
    await pickFile(wrapper.find('input[name=attachment]'), new File(['x'], 'terms.exe', { type: 'application/octet-stream' }))
    await submit(wrapper)
    expect(calls(sent)).toEqual(['POST /files'])
    const attachmentField = wrapper.find('input[name=attachment]').element.closest('.field')!
    expect(attachmentField.querySelector('.field-error')?.textContent).toBeTruthy()
  })
})

import { describe, expect, it } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { answer, calls, freshScreenEachTest, typeDate, type SentRequest, t } from '@/core/testing'
import { pickFile } from '@/screens/payments/testing'
import { mountSolutions } from './testing'

freshScreenEachTest()

const states = [
  { id: 'ST1', name_ar: 'الخرطوم', name_en: 'Khartoum', cities: [{ id: 'C1', name_ar: 'بحري', name_en: 'Bahri' }] },
  { id: 'ST2', name_ar: 'الجزيرة', name_en: 'Gezira', cities: [{ id: 'C2', name_ar: 'مدني', name_en: 'Wad Madani' }] },
]
const organizations = {
  data: [{ id: 'O1', name: 'Amna', organization_name: 'Nile Traders' }, { id: 'O2', name: 'Omar' }],
  meta: { total: 2, per_page: 100 },
}

type Reply = (request: SentRequest) => Response | 'offline'

/** States and organizations answered; the posts by `post` (a new request S9 by default). */
function server(post: Reply = () => answer(201, { data: { id: 'S9' } })) {
  return (request: SentRequest) => {
    if (request.path === '/reference/states') return answer(200, { data: states })
    if (request.path.startsWith('/users?')) return answer(200, organizations)
    if (request.path === '/files') return answer(201, { data: { id: 'F1' } })
    // The new request's own screen, opened afterwards, is not this test's.
    if (request.method === 'GET') return answer(404)
    return post(request)
  }
}

const options = (wrapper: VueWrapper, name: string) =>
  wrapper.find(`select[name=${name}]`).findAll('option').map((option) => option.text())
const posts = (sent: SentRequest[]) => sent.filter((request) => request.method === 'POST')

async function fill(wrapper: VueWrapper, client = true) {
  if (client) await wrapper.find('select[name=organization_id]').setValue('O2')
  await wrapper.find('textarea[name=description]').setValue('Cement, 40 bags')
  await wrapper.find('select[name=destination_city_id]').setValue('C2')
}

const submit = async (wrapper: VueWrapper) => {
  await wrapper.find('form').trigger('submit')
  await flushPromises()
}

describe('solution form', () => {
  it('staff: the clients without an empty choice, the cities of every state, the limits of the fields', async () => {
    const { wrapper, sent } = await mountSolutions('/en/admin/solutions/new', server())
    expect(calls(sent)).toEqual(['GET /reference/states', 'GET /users?role=organization&status=active&per_page=100'])
    expect(options(wrapper, 'organization_id')).toEqual(['Nile Traders', 'Omar'])
    expect(options(wrapper, 'destination_city_id')).toEqual(['—', 'Bahri', 'Wad Madani'])
    const description = wrapper.find('textarea[name=description]')
    expect(description.attributes()).toMatchObject({ maxlength: '4000', rows: '6' })
    expect(description.attributes('required')).toBeDefined()
    expect(await typeDate(wrapper.find('input[name=needed_by]'), '01/01/2000')).toBe('too_small')
    expect(wrapper.find('input[type=file]').attributes('accept')).toContain('application/pdf')
  })

  it('sends the file first, then the request with its id, and opens the new request', async () => {
    const { wrapper, router, sent } = await mountSolutions('/en/admin/solutions/new', server())
    await fill(wrapper)
    await wrapper.find('input[name=needed_by]').setValue('31/01/2099')
    await pickFile(wrapper.find('input[type=file]'), new File(['%PDF-1.4'], 'terms.pdf', { type: 'application/pdf' }))
    await submit(wrapper)

    expect(calls(posts(sent))).toEqual(['POST /files', 'POST /solution-requests'])
    const upload = posts(sent)[0]!.body as FormData
    expect(upload.get('purpose')).toBe('attachment')
    expect((upload.get('file') as File).name).toBe('terms.pdf')
    expect(posts(sent)[1]!.body).toEqual({
      description: 'Cement, 40 bags',
      destination_city_id: 'C2',
      needed_by: '2099-01-31',
      organization_id: 'O2',
      attachment_file_id: 'F1',
    })
    expect(router.currentRoute.value.fullPath).toBe('/en/admin/solutions/S9')
  })

  it('without a file or a date: no upload, and neither member sent', async () => {
    const { wrapper, sent } = await mountSolutions('/en/admin/solutions/new', server())
    await fill(wrapper)
    await submit(wrapper)
    expect(calls(posts(sent))).toEqual(['POST /solution-requests'])
    expect(posts(sent)[0]!.body).toEqual({ description: 'Cement, 40 bags', destination_city_id: 'C2', organization_id: 'O2' })
  })

  it('a refused request: errors at their fields, input kept, and the next attempt uploads the file again', async () => {
    let refuse = true
    const refusal = () =>
      answer(422, {
        error: {
          code: 'VALIDATION',
          message: 'Check the form',
          fields: {
            organization_id: 'invalid_value',
            description: 'required',
            destination_city_id: 'invalid_value',
            needed_by: 'past',
            attachment_file_id: 'invalid_value',
          },
        },
      })
    const { wrapper, router, sent } = await mountSolutions(
      '/en/admin/solutions/new',
      server(() => (refuse ? refusal() : answer(201, { data: { id: 'S9' } }))),
    )
    await fill(wrapper)
    await pickFile(wrapper.find('input[type=file]'), new File(['x'], 'terms.pdf', { type: 'application/pdf' }))
    await submit(wrapper)

    const errorAt = (selector: string) => wrapper.find(selector).element.closest('.field')!.querySelector('.field-error')?.textContent
    expect(wrapper.find('.form-error').text()).toBe('Check the form')
    expect(errorAt('select[name=organization_id]')).toBe(t('errors.fields.invalid_value'))
    expect(errorAt('textarea[name=description]')).toBe(t('errors.fields.required'))
    expect(errorAt('select[name=destination_city_id]')).toBe(t('errors.fields.invalid_value'))
    expect(errorAt('input[name=needed_by]')).toBe(t('errors.fields.past'))
    expect(errorAt('input[type=file]')).toBe(t('errors.fields.invalid_value'))
    expect((wrapper.find('textarea[name=description]').element as HTMLTextAreaElement).value).toBe('Cement, 40 bags')
    expect(router.currentRoute.value.name).toBe('admin-solution-new')

    refuse = false
    await submit(wrapper)
    expect(calls(posts(sent))).toEqual(['POST /files', 'POST /solution-requests', 'POST /files', 'POST /solution-requests'])
    expect(router.currentRoute.value.fullPath).toBe('/en/admin/solutions/S9')
  })

  it("a refused upload shows its error at the attachment and sends no request", async () => {
    const { wrapper, sent } = await mountSolutions('/en/admin/solutions/new', (request) =>
      request.path === '/files'
        ? answer(422, { error: { code: 'VALIDATION', message: 'Check the form', fields: { file: 'invalid_type' } } })
        : server()(request),
    )
    await fill(wrapper)
    await pickFile(wrapper.find('input[type=file]'), new File(['x'], 'terms.pdf', { type: 'application/pdf' }))
    await submit(wrapper)
    expect(calls(posts(sent))).toEqual(['POST /files'])
    expect(wrapper.find('input[type=file]').element.closest('.field')!.querySelector('.field-error')).not.toBeNull()
  })

  it('a client organization: no client asked or sent, and its own route afterwards', async () => {
    const { wrapper, router, sent } = await mountSolutions('/en/solutions/new', server(), 'organization')
    expect(wrapper.find('select[name=organization_id]').exists()).toBe(false)
    await fill(wrapper, false)
    await submit(wrapper)
    expect(calls(sent).slice(0, 2)).toEqual(['GET /reference/states', 'POST /solution-requests'])
    expect(posts(sent)[0]!.body).not.toHaveProperty('organization_id')
    expect(router.currentRoute.value.fullPath).toBe('/en/solutions/S9')
  })

  it('choices that fail to load stay empty', async () => {
    const { wrapper } = await mountSolutions('/en/admin/solutions/new', () => 'offline')
    expect(options(wrapper, 'organization_id')).toEqual([])
    expect(options(wrapper, 'destination_city_id')).toEqual(['—'])
  })
})

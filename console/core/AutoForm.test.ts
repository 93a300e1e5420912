import { describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { i18n } from '@/i18n'
import { pickFile } from '@/screens/payments/testing'
import AutoForm from './AutoForm.vue'
import type { Body, FieldSpec, Row } from './autoform'
import { answer, calls, fakeServer, freshScreenEachTest, type SentRequest } from './testing'
import { ApiError } from './transport'

freshScreenEachTest()

const t = (key: string) => i18n.global.t(key)

const member: FieldSpec[] = [
  { key: 'name_ar' },
  { key: 'name_en' },
  { key: 'bio', type: 'textarea', label: 'Biography' },
  { key: 'sort', type: 'number' },
  { key: 'commission_delivery', type: 'number', nullable: true },
  { key: 'currency', type: 'select', options: [{ value: 'SDG', label: 'SDG' }, { value: 'USD', label: 'USD' }] },
  { key: 'published', type: 'checkbox' },
  { key: 'photo_file_id', type: 'image', label: 'Photo' },
]

const save = () => vi.fn<(body: Body) => Promise<unknown>>(async () => undefined)

function mountForm(record: Row, saving = save(), fields = member) {
  const wrapper = mount(AutoForm, {
    // The currency is a required choice.
    props: { fields, record: { currency: 'SDG', ...record }, save: saving },
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
  return { wrapper, saving }
}

const input = (wrapper: VueWrapper, name: string) => wrapper.find<HTMLInputElement>(`[name=${name}]`)
const valueOf = (wrapper: VueWrapper, name: string) => input(wrapper, name).element.value
const fieldText = (wrapper: VueWrapper, name: string) =>
  input(wrapper, name).element.closest('.field, .auto-form__check')!.textContent

async function submit(wrapper: VueWrapper) {
  await wrapper.find('form').trigger('submit')
  await flushPromises()
}

const picture = () => new File([new Uint8Array([1, 2, 3])], 'face.png', { type: 'image/png' })

function filesServer(upload: () => Response = () => answer(201, { data: { id: 'F_NEW' } })) {
  return fakeServer((request: SentRequest) => (request.path === '/files' ? upload() : answer(404)))
}

describe('AutoForm', () => {
  it('fills each field from the record, missing and null members empty or unticked, and refills when the record changes', async () => {
    const { wrapper } = mountForm({ name_ar: 'سارة', name_en: null, sort: 3, currency: 'USD', published: true })
    expect(valueOf(wrapper, 'name_ar')).toBe('سارة')
    expect(valueOf(wrapper, 'name_en')).toBe('')
    expect(valueOf(wrapper, 'bio')).toBe('')
    expect(valueOf(wrapper, 'sort')).toBe('3')
    expect(valueOf(wrapper, 'commission_delivery')).toBe('')
    expect(wrapper.find<HTMLSelectElement>('select').element.value).toBe('USD')
    expect(input(wrapper, 'published').element.checked).toBe(true)

    await wrapper.setProps({ record: { name_ar: 'منى', name_en: 'Mona', published: null } })
    expect(valueOf(wrapper, 'name_ar')).toBe('منى')
    expect(valueOf(wrapper, 'name_en')).toBe('Mona')
    expect(valueOf(wrapper, 'sort')).toBe('')
    expect(input(wrapper, 'published').element.checked).toBe(false)

    // A reload that brings the same record back leaves unsaved typing alone.
    await input(wrapper, 'name_en').setValue('Mona Ali')
    await wrapper.setProps({ record: { name_ar: 'منى', name_en: 'Mona', published: null } })
    expect(valueOf(wrapper, 'name_en')).toBe('Mona Ali')
  })

  it('draws labels, the Arabic and English pair side by side, and each control by its type', () => {
    const { wrapper } = mountForm({})
    const pair = wrapper.find('.field-pair')
    expect(pair.findAll('input').map((field) => [field.attributes('name'), field.attributes('dir')])).toEqual([
      ['name_ar', 'rtl'],
      ['name_en', 'ltr'],
    ])
    expect(fieldText(wrapper, 'name_ar')).toContain(t('admin.fields.name_ar'))
    expect(fieldText(wrapper, 'bio')).toContain('Biography')
    expect(input(wrapper, 'bio').attributes('rows')).toBe('5')
    expect(input(wrapper, 'sort').attributes()).toMatchObject({ type: 'text', inputmode: 'decimal', dir: 'ltr' })
    expect(input(wrapper, 'photo_file_id').attributes('accept')).toBe('image/jpeg,image/png,image/webp')
    expect(fieldText(wrapper, 'published')).toContain(t('admin.fields.published'))
    expect(wrapper.find('button[type=submit]').text()).toBe(t('admin.save'))
  })

  it.each([
    ['an empty nullable number', 'commission_delivery', '', null],
    ['an empty number', 'sort', '', 0],
    ['a decimal number', 'sort', '12.5', 12.5],
    ['a cleared text', 'name_en', '', ''],
    ['a text with spaces', 'name_en', '  Mona ', '  Mona '],
  ])('sends %s as its value', async (_case, name, typed, sent) => {
    const { wrapper, saving } = mountForm({ name_en: 'x', sort: 7, commission_delivery: 5 })
    await input(wrapper, name).setValue(typed)
    await submit(wrapper)
    expect(saving.mock.calls[0]![0][name]).toStrictEqual(sent)
  })

  it('builds the whole body in field order: checkbox as true or false, choice and image id as they are', async () => {
    const { wrapper, saving } = mountForm({
      name_ar: 'أ',
      name_en: 'A',
      bio: 'line 1\nline 2',
      sort: 2,
      currency: 'SDG',
      published: 1,
      photo_file_id: 'F_OLD',
    })
    await input(wrapper, 'published').setValue(false)
    await submit(wrapper)
    const body = saving.mock.calls[0]![0]
    expect(Object.keys(body)).toEqual(member.map((field) => field.key))
    expect(body).toEqual({
      name_ar: 'أ',
      name_en: 'A',
      bio: 'line 1\nline 2',
      sort: 2,
      commission_delivery: null,
      currency: 'SDG',
      published: false,
      photo_file_id: 'F_OLD',
    })
    expect(wrapper.emitted('saved')).toHaveLength(1)
    expect(wrapper.find('[role=status]').text()).toBe(t('admin.saved'))
  })

  it('stores a chosen picture first and sends its id; without one the stored id stays, and no picture is null', async () => {
    const sent = filesServer()
    const { wrapper, saving } = mountForm({ photo_file_id: 'F_OLD' })
    await pickFile(input(wrapper, 'photo_file_id'), picture())
    await submit(wrapper)
    expect(calls(sent)).toEqual(['POST /files'])
    const upload = sent[0]!.body as FormData
    expect(upload.get('purpose')).toBe('content_image')
    expect((upload.get('file') as File).name).toBe('face.png')
    expect(saving.mock.calls[0]![0].photo_file_id).toBe('F_NEW')

    // The file was forgotten: saving again uploads nothing.
    await submit(wrapper)
    expect(sent).toHaveLength(1)
    expect(saving.mock.calls[1]![0].photo_file_id).toBe('F_NEW')

    const bare = mountForm({ photo_file_id: null })
    await submit(bare.wrapper)
    expect(bare.saving.mock.calls[0]![0].photo_file_id).toBeNull()
  })

  it('a refused upload saves nothing and shows its error at the picture field', async () => {
    const sent = filesServer(() =>
      answer(422, { error: { code: 'VALIDATION', message: 'Check the form', fields: { file: 'file_type' } } }),
    )
    const { wrapper, saving } = mountForm({ photo_file_id: 'F_OLD' })
    await pickFile(input(wrapper, 'photo_file_id'), picture())
    await submit(wrapper)
    expect(calls(sent)).toEqual(['POST /files'])
    expect(saving).not.toHaveBeenCalled()
    expect(wrapper.emitted('saved')).toBeUndefined()
    expect(fieldText(wrapper, 'photo_file_id')).toContain(t('errors.fields.file_type'))
    expect(wrapper.find('.form-error').text()).toBe('Check the form')
  })

  it.each([
    [422, 'VALIDATION', 'image_too_large'],
    [413, 'STORAGE_FULL', 'storage_full'],
    [429, 'UPLOADS_TOO_FAST', 'uploads_too_fast'],
  ])('an upload refused with %i %s says why at the picture field', async (status, code, field) => {
    filesServer(() => answer(status, { error: { code, message: 'Refused', fields: { file: field } } }))
    const { wrapper, saving } = mountForm({ photo_file_id: 'F_OLD' })
    await pickFile(input(wrapper, 'photo_file_id'), picture())
    await submit(wrapper)
    expect(saving).not.toHaveBeenCalled()
    expect(fieldText(wrapper, 'photo_file_id')).toContain(t(`errors.fields.${field}`))
    expect(fieldText(wrapper, 'photo_file_id')).not.toContain(t('errors.fields.invalid'))
  })

  it('a refused save shows the message above and each field error at its field, keeping what was typed', async () => {
    const saving = vi.fn(async () => {
      throw new ApiError(422, 'VALIDATION', 'Check the form', { name_en: 'both_languages', published: 'custom' })
    })
    const { wrapper } = mountForm({ name_ar: 'عن', published: true }, saving)
    await submit(wrapper)
    expect(wrapper.find('.form-error').text()).toBe('Check the form')
    expect(wrapper.find('[role=status]').exists()).toBe(false)
    expect(fieldText(wrapper, 'name_en')).toContain(t('errors.fields.both_languages'))
    expect(fieldText(wrapper, 'published')).toContain(t('errors.fields.custom'))
    expect(valueOf(wrapper, 'name_ar')).toBe('عن')
    expect(wrapper.emitted('saved')).toBeUndefined()
  })

  it('Save is disabled while saving and a second submit then sends nothing', async () => {
    let finish = () => {}
    const saving = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)))
    const { wrapper } = mountForm({}, saving)
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(wrapper.find('button[type=submit]').attributes('disabled')).toBeDefined()
    await wrapper.find('form').trigger('submit')
    finish()
    await flushPromises()
    expect(saving).toHaveBeenCalledTimes(1)
    expect(wrapper.find('button[type=submit]').attributes('disabled')).toBeUndefined()
  })
})

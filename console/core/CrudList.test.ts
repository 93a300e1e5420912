import { describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { i18n } from '@/i18n'
import CrudList from './CrudList.vue'
import { saveToCollection, type FieldSpec, type Row, type SaveRow } from './autoform'
import { answer, calls, fakeServer, freshScreenEachTest, type SentRequest } from './testing'
import { ApiError, apiRequest } from './transport'

freshScreenEachTest()

const t = (key: string) => i18n.global.t(key)

const fields: FieldSpec[] = [{ key: 'name_en' }, { key: 'sort', type: 'number' }, { key: 'published', type: 'checkbox' }]
const rows: Row[] = [
  { id: 'T1', name_en: 'Amal', sort: 1, published: true },
  { id: 'T2', name_en: 'Badr', sort: 2, published: false },
]

function mountList(props: { rows?: Row[]; save?: SaveRow; remove?: (id: string) => Promise<unknown>; defaults?: Row } = {}) {
  return mount(CrudList, {
    props: {
      rows,
      fields,
      title: (row: Row) => `${row.name_en as string} (${row.sort as number})`,
      save: vi.fn(async () => undefined),
      defaults: { sort: 0, published: true },
      ...props,
    },
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
}

const button = (within: ParentNode, label: string) =>
  [...within.querySelectorAll('button')].find((candidate) => candidate.textContent?.trim() === label)
const dialog = () => document.querySelector<HTMLElement>('[role=dialog]')
const dialogInput = (name: string) => dialog()!.querySelector<HTMLInputElement>(`[name=${name}]`)!
const rowCard = (wrapper: VueWrapper, index: number) => wrapper.findAll('.crud-list__row')[index]!.element

async function click(target: HTMLElement | undefined) {
  if (!target) throw new Error('no such button')
  target.click()
  await flushPromises()
}

async function type(name: string, text: string) {
  const input = dialogInput(name)
  input.value = text
  input.dispatchEvent(new Event('input'))
  await flushPromises()
}

async function submitDialog() {
  dialog()!.querySelector('form')!.dispatchEvent(new Event('submit', { cancelable: true }))
  await flushPromises()
}

async function answerQuestion(agree: boolean) {
  const question = document.querySelector('.confirm-dialog__question')?.textContent
  await click(button(document.querySelector('.confirm-dialog')!, t(agree ? 'admin.confirm' : 'admin.cancel')))
  return question
}

describe('CrudList', () => {
  it('shows a card per row with its title, Edit and, with a remove operation, Remove', () => {
    const wrapper = mountList({ remove: vi.fn(async () => undefined) })
    expect(wrapper.findAll('.crud-list__title').map((title) => title.text())).toEqual(['Amal (1)', 'Badr (2)'])
    expect(button(rowCard(wrapper, 0), t('admin.edit'))).toBeDefined()
    expect(button(rowCard(wrapper, 0), t('admin.remove'))).toBeDefined()
  })

  it('offers no Remove without a remove operation, and an empty list says so', () => {
    const wrapper = mountList()
    expect(button(wrapper.element, t('admin.remove'))).toBeUndefined()
    const empty = mountList({ rows: [] })
    expect(empty.find('.crud-list__rows').exists()).toBe(false)
    expect(empty.text()).toContain(t('admin.empty'))
  })

  it('Add opens a dialog titled Add over a copy of the defaults without their id, and saves through POST', async () => {
    const sent = fakeServer(() => answer(201, { data: {} }))
    const defaults = { id: 'LEFT', sort: 0, published: true }
    const wrapper = mountList({ save: saveToCollection('/content/team'), defaults })
    await click(button(wrapper.element, t('admin.add')))
    expect(dialog()!.querySelector('.p-dialog-title')!.textContent).toBe(t('admin.add'))
    expect(dialogInput('sort').value).toBe('0')
    expect(dialogInput('published').checked).toBe(true)

    await type('name_en', 'Dalia')
    await submitDialog()
    expect(calls(sent)).toEqual(['POST /content/team'])
    expect(sent[0]!.body).toEqual({ name_en: 'Dalia', sort: 0, published: true })
    expect(defaults).toEqual({ id: 'LEFT', sort: 0, published: true })
    expect(wrapper.emitted('changed')).toHaveLength(1)
    expect(dialog()).toBeNull()
  })

  it('Edit opens the row titled Edit and saves it through PUT with its id', async () => {
    const sent = fakeServer(() => answer(200, { data: {} }))
    const wrapper = mountList({ save: saveToCollection('/content/team') })
    await click(button(rowCard(wrapper, 1), t('admin.edit')))
    expect(dialog()!.querySelector('.p-dialog-title')!.textContent).toBe(t('admin.edit'))
    expect(dialogInput('name_en').value).toBe('Badr')
    await type('sort', '4')
    await submitDialog()
    expect(calls(sent)).toEqual(['PUT /content/team/T2'])
    expect(sent[0]!.body).toEqual({ name_en: 'Badr', sort: 4, published: false })
    expect(wrapper.emitted('changed')).toHaveLength(1)
  })

  it('a refused save keeps the dialog open with its errors; Cancel leaves the row as it was', async () => {
    const save = vi.fn(async () => {
      throw new ApiError(422, 'VALIDATION', 'Check the form', { sort: 'too_big' })
    })
    const wrapper = mountList({ save })
    await click(button(rowCard(wrapper, 0), t('admin.edit')))
    await type('sort', '5000')
    await submitDialog()
    expect(save).toHaveBeenCalledWith({ name_en: 'Amal', sort: 5000, published: true }, 'T1')
    expect(dialog()!.querySelector('.form-error')!.textContent).toBe('Check the form')
    expect(dialogInput('sort').closest('.field')!.textContent).toContain(t('errors.fields.too_big'))
    expect(wrapper.emitted('changed')).toBeUndefined()

    await click(button(dialog()!, t('admin.cancel')))
    expect(dialog()).toBeNull()
    expect(rows[0]!.sort).toBe(1)
    await click(button(rowCard(wrapper, 0), t('admin.edit')))
    expect(dialogInput('sort').value).toBe('1')
    expect(dialog()!.querySelector('.form-error')).toBeNull()
  })

  it('a save refused as stale signals the change; the open dialog refills from the reloaded row and saves its version', async () => {
    const save = vi.fn(async (body: Record<string, unknown>) => {
      if (body.version === 3) throw new ApiError(409, 'STALE', 'Changed meanwhile; reloaded.')
      return { ...body, version: 5 }
    })
    const versioned = [{ id: 'T1', name_en: 'Amal', sort: 1, published: true, version: 3 }]
    const wrapper = mountList({ rows: versioned, save })
    await click(button(rowCard(wrapper, 0), t('admin.edit')))
    await type('sort', '7')
    await submitDialog()
    expect(save).toHaveBeenLastCalledWith({ name_en: 'Amal', sort: 7, published: true, version: 3 }, 'T1')
    expect(wrapper.emitted('changed')).toHaveLength(1)

    // The owner reloads: someone else had renamed the row.
    await wrapper.setProps({ rows: [{ ...versioned[0], name_en: 'Amala', version: 4 }] })
    await flushPromises()
    expect(dialogInput('name_en').value).toBe('Amala')
    expect(dialogInput('sort').value).toBe('1')
    expect(dialog()!.querySelector('.form-error')!.textContent).toBe('Changed meanwhile; reloaded.')
    await submitDialog()
    expect(save).toHaveBeenLastCalledWith({ name_en: 'Amala', sort: 1, published: true, version: 4 }, 'T1')
    expect(wrapper.emitted('changed')).toHaveLength(2)
  })

  it('Remove asks first: No sends nothing, Yes removes the row by id and signals the change', async () => {
    const remove = vi.fn(async () => undefined)
    const wrapper = mountList({ remove })
    await click(button(rowCard(wrapper, 1), t('admin.remove')))
    expect(await answerQuestion(false)).toBe(t('admin.confirmRemove'))
    expect(remove).not.toHaveBeenCalled()

    await click(button(rowCard(wrapper, 1), t('admin.remove')))
    await answerQuestion(true)
    expect(remove).toHaveBeenCalledWith('T2')
    expect(wrapper.emitted('changed')).toHaveLength(1)
  })

  it('a refused removal shows its error above the list and signals nothing', async () => {
    const sent = fakeServer((request: SentRequest) =>
      request.method === 'DELETE' ? answer(409, { error: { code: 'IN_USE', message: 'Still in use' } }) : answer(404),
    )
    const remove = (id: string) => apiRequest('DELETE', `/content/faqs/${id}`)
    const wrapper = mountList({ remove })
    await click(button(rowCard(wrapper, 0), t('admin.remove')))
    await answerQuestion(true)
    expect(calls(sent).at(-1)).toBe('DELETE /content/faqs/T1')
    expect(wrapper.find('.crud-list > .form-error').text()).toBe('Still in use')
    expect(wrapper.findAll('.crud-list__row')).toHaveLength(2)
    expect(wrapper.emitted('changed')).toBeUndefined()
  })
})

import { describe, expect, it, vi } from 'vitest'
import { DOMWrapper, flushPromises } from '@vue/test-utils'
import { hooks } from '@/core/hooks'
import { answer, calls, freshScreenEachTest, type Handler, mountRoutes, resetCore, type SentRequest, t } from '@/core/testing'
import Users from './Users.vue'
import type { UserRow } from './users'

freshScreenEachTest()

function account(id: string, extra: Partial<UserRow> = {}): UserRow {
  return {
    id,
    name: `Person ${id}`,
    phone: '+249912345678',
    email: `${id.toLowerCase()}@example.com`,
    role: 'organization',
    organization_type: 'organization',
    organization_name: `Org ${id}`,
    status: 'active',
    ...extra,
  }
}

const paged = (rows: UserRow[], total = rows.length) => answer(200, { data: rows, meta: { total, per_page: 20 } })
const done = () => new Response(null, { status: 204 })
const refusal = (code: string, message: string, fields?: Record<string, string>) =>
  answer(422, { error: { code, message, fields } })
const isList = (request: SentRequest) => request.method === 'GET' && request.path.startsWith('/users?')
const lists = (sent: SentRequest[]) => sent.filter(isList).map((request) => request.path)
const changes = (sent: SentRequest[]) => sent.filter((request) => request.method !== 'GET')

/** The screen at the address for a staff member (id U1) of the role; `reply` answers all but the list. */
async function mountUsers(
  rows: UserRow[],
  { address = '/en/admin/users', role = 'admin', reply = done as Handler, total = rows.length } = {},
) {
  const mounted = await mountRoutes(
    [{ path: '/:lang/admin/users', name: 'admin-users', component: Users }],
    address,
    (request) => (isList(request) ? paged(rows, total) : reply(request)),
    role,
  )
  const { wrapper } = mounted
  // The kit's dialogs are drawn at the end of the page, outside the screen.
  const page = new DOMWrapper(document.body)
  const dialog = () => page.get('[role=dialog]')
  const dialogShown = () => page.find('[role=dialog]').exists()
  const row = (index: number) => wrapper.findAll('tbody tr')[index]!
  const buttonsOf = (index: number) => row(index).findAll('button').map((button) => button.text())
  const press = async (index: number, label: string) => {
    await row(index).findAll('button').find((button) => button.text() === t(label))!.trigger('click')
    await flushPromises()
  }
  const submitDialog = async () => {
    await dialog().get('form').trigger('submit')
    await flushPromises()
  }
  const dialogButton = (label: string) => dialog().findAll('button').find((button) => button.text() === t(label))
  return { ...mounted, page, dialog, dialogShown, row, buttonsOf, press, submitDialog, dialogButton }
}

describe('users list', () => {
  it('draws name with organization or supplier, phone left to right with e-mail, the displayed role and status', async () => {
    const { wrapper } = await mountUsers([
      account('A1', { organization_type: 'company', organization_name: 'Nile Traders', status: 'pending' }),
      account('A2', {
        role: 'supplier',
        organization_type: null,
        organization_name: null,
        supplier: { company_name: 'Blue Nile Feed' },
        status: 'suspended',
      }),
      account('A3', { role: 'driver', organization_type: null, organization_name: null, status: 'rejected' }),
    ])
    expect(wrapper.get('h1').text()).toBe('Users')
    expect(wrapper.findAll('th').map((cell) => cell.text())).toEqual(['Name', 'Phone', 'Role', 'Status', 'Actions'])
    const cells = wrapper.findAll('tbody tr').map((line) => line.findAll('td').slice(0, 4).map((cell) => cell.text()))
    expect(cells).toEqual([
      ['Person A1Nile Traders', '+249912345678a1@example.com', 'Company', 'Under review'],
      ['Person A2Blue Nile Feed', '+249912345678a2@example.com', 'Supplier', 'Suspended'],
      ['Person A3', '+249912345678a3@example.com', 'Driver', 'Rejected'],
    ])
    expect(wrapper.findAll('tbody tr')[0]!.findAll('bdi[dir=ltr]').map((cell) => cell.text())).toEqual([
      '+249912345678',
      'a1@example.com',
    ])
  })

  it('a single page shows the pager with its total; an empty page reads "Nothing here yet." across the table', async () => {
    const one = await mountUsers([account('A1')], { total: 1 })
    const pager = one.wrapper.get('.pager')
    expect(pager.text()).toContain('Total: 1')
    expect(pager.findAll('button').map((button) => button.element.disabled)).toEqual([true, true])
    one.wrapper.unmount()

    const empty = await mountUsers([], { total: 0 })
    const cell = empty.wrapper.get('tbody td')
    expect(cell.text()).toBe('Nothing here yet.')
    expect(cell.attributes('colspan')).toBe('5')
    expect(empty.wrapper.get('.pager').text()).toContain('Total: 0')
  })

  it('starts from the status in the address; offers "Role: All" and "Status: All" before the choices', async () => {
    const { wrapper, sent } = await mountUsers([], { address: '/en/admin/users?status=pending' })
    const [roleChoice, statusChoice] = wrapper.findAll('select')
    expect(roleChoice!.findAll('option').map((option) => option.text())).toEqual([
      'Role: All',
      'Admin',
      'Employee',
      'Company',
      'Organization',
      'Vehicle partner',
      'Driver',
      'Supplier',
    ])
    expect(statusChoice!.findAll('option').map((option) => option.text())).toEqual([
      'Status: All',
      'Under review',
      'Active',
      'Suspended',
      'Rejected',
    ])
    expect((statusChoice!.element as HTMLSelectElement).value).toBe('pending')
    expect(lists(sent)).toEqual(['/users?page=1&status=pending'])
  })

  it.each([
    ['company', '/users?page=1&role=organization&organization_type=company'],
    ['organization', '/users?page=1&role=organization&organization_type=organization'],
    ['driver', '/users?page=1&role=driver'],
    ['', '/users?page=1'],
  ])('the role choice "%s" asks for %s', async (choice, path) => {
    const { wrapper, sent } = await mountUsers([], { address: '/en/admin/users' })
    await wrapper.findAll('select')[0]!.setValue('admin')
    await wrapper.findAll('select')[0]!.setValue(choice)
    await flushPromises()
    expect(lists(sent).at(-1)).toBe(path)
  })

  it('typed text loads nothing until Enter; a later choice carries it; every change goes back to page 1', async () => {
    const { wrapper, sent } = await mountUsers([account('A1')], { total: 45 })
    await wrapper.findAll('.pager button')[1]!.trigger('click')
    await flushPromises()
    const search = wrapper.get('input[type=search]')
    await search.setValue('nile')
    await flushPromises()
    expect(lists(sent)).toEqual(['/users?page=1', '/users?page=2'])

    await wrapper.get('form[role=search]').trigger('submit')
    await flushPromises()
    await search.setValue('kassala')
    await wrapper.findAll('select')[1]!.setValue('suspended')
    await flushPromises()
    await search.setValue('omdurman')
    await wrapper.findAll('select')[0]!.setValue('company')
    await flushPromises()
    expect(lists(sent)).toEqual([
      '/users?page=1',
      '/users?page=2',
      '/users?page=1&q=nile',
      '/users?page=1&q=kassala&status=suspended',
      '/users?page=1&q=omdurman&role=organization&status=suspended&organization_type=company',
    ])
  })

  it('a list that cannot load shows the error above the table', async () => {
    const { wrapper } = await mountRoutes(
      [{ path: '/:lang/admin/users', name: 'admin-users', component: Users }],
      '/en/admin/users',
      () => 'offline',
    )
    expect(wrapper.get('.form-error').text()).toBe(t('errors.offline'))
    expect(wrapper.find('table').exists()).toBe(false)
  })
})

describe('users row actions', () => {
  const me = account('U1', { role: 'admin', organization_type: null, organization_name: null })
  const cases: [string, UserRow, string[]][] = [
    ['pending company', account('A1', { status: 'pending', organization_type: 'company' }), ['Approve', 'Reject', 'Change to organization', 'Reset password']],
    ['active organization', account('A2'), ['Suspend', 'Change to company', 'Reset password']],
    ['suspended vehicle partner', account('A3', { role: 'vehicle_partner', organization_type: null, status: 'suspended' }), ['Approve', 'Reset password']],
    ['rejected supplier', account('A4', { role: 'supplier', organization_type: null, status: 'rejected' }), ['Approve', 'Reset password']],
    ['driver with a licence', account('A5', { role: 'driver', organization_type: null, driver: { licence_file_id: 'LIC5' } }), ['Licence', 'Suspend', 'Reset password']],
    ['another admin', account('A6', { role: 'admin', organization_type: null }), ['Suspend', 'Reset password']],
    ['an employee', account('A7', { role: 'employee', organization_type: null, status: 'pending' }), ['Approve', 'Reject', 'Reset password']],
    ['oneself', me, []],
  ]

  it('an admin sees, per account, the actions of its status and role, and none on their own row', async () => {
    const { buttonsOf } = await mountUsers(cases.map(([, row]) => row))
    expect(cases.map((_, index) => [cases[index]![0], buttonsOf(index)])).toEqual(
      cases.map(([what, , offered]) => [what, offered]),
    )
  })

  it('an employee sees no action on admin and employee rows, but a driver\'s licence still opens', async () => {
    const employee = account('U1', { role: 'employee', organization_type: null })
    const rows = [
      account('A6', { role: 'admin', organization_type: null }),
      account('A7', { role: 'employee', organization_type: null, status: 'pending' }),
      employee,
      account('A2'),
      account('A5', { role: 'driver', organization_type: null, driver: { licence_file_id: 'LIC5' } }),
    ]
    const { buttonsOf } = await mountUsers(rows, { role: 'employee' })
    expect(rows.map((_, index) => buttonsOf(index))).toEqual([
      [],
      [],
      [],
      ['Suspend', 'Change to company', 'Reset password'],
      ['Licence', 'Suspend', 'Reset password'],
    ])
  })

  it('approve posts an empty object and reloads; the change of type patches the other kind and reloads', async () => {
    const { sent, press } = await mountUsers([account('A1', { status: 'pending', organization_type: 'company' })])
    await press(0, 'admin.approve')
    await press(0, 'admin.makeOrganization')
    expect(changes(sent)).toMatchObject([
      { method: 'POST', path: '/users/A1/approve', body: {} },
      { method: 'PATCH', path: '/users/A1', body: { organization_type: 'organization' } },
    ])
    expect(lists(sent)).toHaveLength(3)
  })

  it('while an action runs the rows offer nothing to press, so it cannot be sent twice', async () => {
    let finish: (reply: Response) => void = () => undefined
    const { sent, row, press } = await mountUsers([account('A1', { status: 'pending' }), account('A2')], {
      reply: () => new Promise<Response>((resolve) => (finish = resolve)),
    })
    await press(0, 'admin.approve')
    expect([0, 1].flatMap((index) => row(index).findAll('button').map((button) => button.element.disabled))).not.toContain(false)
    await press(0, 'admin.approve')
    expect(changes(sent)).toHaveLength(1)
    finish(done())
    await flushPromises()
    expect(row(1).get('button').element.disabled).toBe(false)
  })

  it.each([
    ['refused', () => refusal('USER_STATE', 'This account cannot do that now.'), 'This account cannot do that now.'],
    ['offline', () => 'offline' as const, 'No connection. Check the internet and try again.'],
  ])('a %s approve shows its error above the table and the list shows the account as it is now', async (_, reply, text) => {
    const { wrapper, sent, press } = await mountUsers([account('A1', { status: 'pending' })], { reply })
    await press(0, 'admin.approve')
    expect(wrapper.get('.form-error').text()).toBe(text)
    expect(lists(sent)).toHaveLength(2)
  })

  it('each action is sent on the account as its row showed it; a stale one says so and the list shows the account now', async () => {
    const { wrapper, sent, press, submitDialog, dialog } = await mountUsers(
      [account('A1', { status: 'pending', version: 7 }), account('A2', { version: 3 })],
      { reply: () => answer(409, { error: { code: 'STALE', message: 'Changed meanwhile; reloaded.' } }) },
    )
    await press(0, 'admin.approve')
    expect(wrapper.get('.form-error').text()).toBe('Changed meanwhile; reloaded.')
    await press(1, 'admin.makeCompany')
    await press(1, 'admin.suspend')
    await dialog().get('textarea').setValue('Documents do not match')
    await submitDialog()
    expect(changes(sent)).toMatchObject([
      { path: '/users/A1/approve', body: { version: 7 } },
      { path: '/users/A2', body: { organization_type: 'company', version: 3 } },
      { path: '/users/A2/suspend', body: { reason: 'Documents do not match', version: 3 } },
    ])
    expect(lists(sent)).toHaveLength(4)
  })

  it('the licence opens the driver\'s stored file', async () => {
    const opened: string[] = []
    hooks.openUrl = async (url) => void opened.push(url)
    const { sent, press } = await mountUsers(
      [account('A5', { role: 'driver', organization_type: null, driver: { licence_file_id: 'LIC5' } })],
      { reply: () => answer(200, { data: { url: '/api/v1/files/LIC5/content?sig=x' } }) },
    )
    await press(0, 'admin.licence')
    expect(calls(sent).at(-1)).toBe('GET /files/LIC5')
    expect(opened).toHaveLength(1)
    expect(opened[0]).toMatch(/\/api\/v1\/files\/LIC5\/content\?sig=x$/)
  })
})

describe('users reason dialog', () => {
  it.each(['reject', 'suspend'] as const)('%s: titled with the name; a blank reason cannot be sent; sent, it closes and reloads', async (action) => {
    const status = action === 'reject' ? 'pending' : 'active'
    const { sent, dialog, dialogShown, press, submitDialog, dialogButton } = await mountUsers([account('A1', { status })])
    await press(0, `admin.${action}`)
    expect(dialog().text()).toContain('Person A1')
    expect(dialog().get('label').text()).toContain('Reason')
    const confirm = dialogButton('admin.confirm')!
    expect(confirm.element.disabled).toBe(true)
    await dialog().get('textarea').setValue('   ')
    expect(confirm.element.disabled).toBe(true)
    await submitDialog()
    expect(changes(sent)).toEqual([])

    await dialog().get('textarea').setValue('Documents do not match')
    expect(confirm.element.disabled).toBe(false)
    await submitDialog()
    expect(changes(sent)).toMatchObject([{ path: `/users/A1/${action}`, body: { reason: 'Documents do not match' } }])
    expect(dialogShown()).toBe(false)
    expect(lists(sent)).toHaveLength(2)
  })

  it('a refusal keeps the dialog open with the error and the reason\'s field error, not above the table; reopening clears them', async () => {
    const { wrapper, dialog, press, submitDialog, dialogButton } = await mountUsers([account('A1')], {
      reply: () => refusal('VALIDATION', 'Check the form.', { reason: 'too_big' }),
    })
    await press(0, 'admin.suspend')
    await dialog().get('textarea').setValue('x'.repeat(20))
    await submitDialog()
    expect(dialog().get('.form-error').text()).toBe('Check the form.')
    expect(dialog().get('.field-error').text()).toBe(t('errors.fields.too_big'))
    expect(wrapper.find('.form-error').exists()).toBe(false)

    await dialogButton('admin.cancel')!.trigger('click')
    await flushPromises()
    expect(wrapper.get('.form-error').text()).toBe('Check the form.')
    await press(0, 'admin.suspend')
    expect(dialog().find('.form-error').exists()).toBe(false)
    expect(dialog().find('.field-error').exists()).toBe(false)
    expect((dialog().get('textarea').element as HTMLTextAreaElement).value).toBe('')
  })
})

describe('users reset password', () => {
  it('asks first, then shows the temporary password once, left to right, with no button at all; reopened it is gone', async () => {
    const { sent, dialog, press, submitDialog, dialogButton } = await mountUsers([account('A1')], {
      reply: () => answer(200, { data: { temporary_password: 'Kx7-p2Qm' } }),
    })
    await press(0, 'admin.resetPassword')
    expect(dialog().text()).toContain(t('admin.confirmReset'))
    expect(dialog().find('textarea').exists()).toBe(false)
    await submitDialog()
    expect(changes(sent)).toMatchObject([{ method: 'POST', path: '/users/A1/reset-password', body: undefined }])
    expect(dialog().text()).toContain(t('admin.temporary'))
    expect(dialog().get('[dir=ltr]').text()).toBe('Kx7-p2Qm')
    expect(dialog().findAll('button')).toHaveLength(0)
    expect(lists(sent)).toHaveLength(1)

    await press(0, 'admin.resetPassword')
    expect(dialog().text()).not.toContain('Kx7-p2Qm')
    expect(dialog().text()).toContain(t('admin.confirmReset'))
    expect(dialogButton('admin.confirm')).toBeDefined()
  })

  it('a failed reset shows the error and no password; Confirm again asks the server anew', async () => {
    const reply = vi.fn<(request: SentRequest) => Response | 'offline'>(() => 'offline')
    const { sent, dialog, press, submitDialog } = await mountUsers([account('A1')], { reply })
    await press(0, 'admin.resetPassword')
    await submitDialog()
    expect(dialog().get('.form-error').text()).toBe(t('errors.offline'))
    expect(dialog().text()).not.toContain(t('admin.temporary'))
    reply.mockImplementation(() => answer(200, { data: { temporary_password: 'second-try' } }))
    await submitDialog()
    expect(changes(sent)).toHaveLength(2)
    expect(dialog().find('.form-error').exists()).toBe(false)
    expect(dialog().get('[dir=ltr]').text()).toBe('second-try')
  })
})

describe('new user dialog', () => {
  async function openNew(role = 'admin', reply: Handler = done) {
    const mounted = await mountUsers([account('A1')], { role, reply })
    await mounted.wrapper.get('.users__head button').trigger('click')
    await flushPromises()
    const fill = async (values: Record<string, string>) => {
      for (const [name, value] of Object.entries(values)) await mounted.dialog().get(`[name=${name}]`).setValue(value)
    }
    const labels = () => mounted.dialog().findAll('.field-label').map((label) => label.text())
    return { ...mounted, fill, labels }
  }
  const person = { name: 'Amna Idris', phone: '0912 345 678', password: 'long enough', email: 'Amna@Example.com' }

  it.each([
    ['admin', ['Company', 'Organization', 'Vehicle partner', 'Employee', 'Admin']],
    ['employee', ['Company', 'Organization', 'Vehicle partner']],
  ])('a signed-in %s may give the roles %j; organization comes first chosen, with its name field', async (role, offered) => {
    const { dialog, labels } = await openNew(role)
    const choice = dialog().get('select[name=role]')
    expect(choice.findAll('option').map((option) => option.text())).toEqual(offered)
    expect((choice.element as HTMLSelectElement).value).toBe('organization')
    expect(labels()).toEqual(['Role', 'Organization name', 'Name', 'Phone', 'Password', 'Email'])
    expect(dialog().get('[name=password]').attributes('autocomplete')).toBe('new-password')
    expect(dialog().get('[name=phone]').attributes('dir')).toBe('ltr')
  })

  it.each([
    ['company', { role: 'organization', organization_type: 'company', organization_name: 'Nile Traders', ...person }],
    ['organization', { role: 'organization', organization_type: 'organization', organization_name: 'Nile Traders', ...person }],
    ['vehicle_partner', { role: 'vehicle_partner', ...person }],
    ['employee', { role: 'employee', ...person }],
  ])('typed as an organization, then created as %s, sends %j', async (role, body) => {
    const { sent, dialog, fill, submitDialog } = await openNew()
    await fill({ organization_name: 'Nile Traders', ...person })
    await dialog().get('select[name=role]').setValue(role)
    await submitDialog()
    expect(changes(sent).map((request) => request.body)).toEqual([body])
  })

  it('the name field reads "Company name" for a company and is gone for a vehicle partner', async () => {
    const { dialog, labels } = await openNew()
    await dialog().get('select[name=role]').setValue('company')
    expect(labels()[1]).toBe('Company name')
    await dialog().get('select[name=role]').setValue('vehicle_partner')
    expect(labels()).toEqual(['Role', 'Name', 'Phone', 'Password', 'Email'])
  })

  it('a refusal shows the error and each field error at its field, keeping what was typed', async () => {
    const { wrapper, dialog, fill, submitDialog } = await openNew('admin', () =>
      refusal('VALIDATION', 'Check the form.', {
        organization_name: 'too_big',
        phone: 'taken',
        email: 'invalid_format',
        password: 'too_long',
      }),
    )
    await fill({ organization_name: 'Nile Traders', ...person })
    await submitDialog()
    expect(dialog().get('.form-error').text()).toBe('Check the form.')
    const errorAt = (name: string) => dialog().get(`[name=${name}]`).element.closest('label')!.querySelector('.field-error')?.textContent
    expect(['organization_name', 'name', 'phone', 'password', 'email'].map(errorAt)).toEqual([
      'Too long or too large',
      undefined,
      'Already used',
      'Check this field',
      'Not in the right form',
    ])
    expect((dialog().get('[name=phone]').element as HTMLInputElement).value).toBe(person.phone)
    expect(wrapper.find('.form-error').exists()).toBe(false)
  })

  it('created, the dialog closes, the form is back to its defaults and the page reloads', async () => {
    const { wrapper, sent, dialog, dialogShown, fill, submitDialog } = await openNew()
    await dialog().get('select[name=role]').setValue('company')
    await fill({ organization_name: 'Nile Traders', ...person })
    await submitDialog()
    expect(dialogShown()).toBe(false)
    expect(lists(sent)).toHaveLength(2)
    await wrapper.get('.users__head button').trigger('click')
    await flushPromises()
    expect((dialog().get('select[name=role]').element as HTMLSelectElement).value).toBe('organization')
    expect((dialog().get('[name=name]').element as HTMLInputElement).value).toBe('')
  })
})

it('Arabic: the choices and total read in Arabic', async () => {
  resetCore('ar')
  const { wrapper } = await mountUsers([account('A1')], { address: '/ar/admin/users' })
  expect(wrapper.findAll('select')[0]!.findAll('option')[0]!.text()).toBe('الدور: الكل')
  expect(wrapper.get('.pager').text()).toContain('الإجمالي: 1')
})

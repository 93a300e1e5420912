import { describe, expect, it } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { answer, calls, freshScreenEachTest, type Handler, mountRoutes, t } from '@/core/testing'
import Audit from './Audit.vue'

freshScreenEachTest()

interface Entry {
  id: number
  at: string
  actor: string
  action: string
  subject_type: string
  subject_id: string
  changes?: unknown
}

function entry(id: number, extra: Partial<Entry> = {}): Entry {
  return {
    id,
    at: '2025-03-07T23:30:00Z',
    actor: 'Amna Idris',
    action: 'user.approve',
    subject_type: 'user',
    subject_id: '01HZX3M8Q5R2T7V9W4Y6B1C3D5',
    ...extra,
  }
}

const page = (entries: Entry[], total: number, perPage = 2) =>
  answer(200, { data: entries, meta: { total, per_page: perPage } })

async function mountAudit(handler: Handler) {
  const mounted = await mountRoutes(
    [{ path: '/:lang/admin/audit-log', name: 'admin-audit', component: Audit }],
    '/en/admin/audit-log',
    handler,
  )
  const { wrapper } = mounted
  const cells = () => wrapper.findAll('tbody tr').map((row) => row.findAll('td').map((cell) => cell.text()))
  const button = (label: string) => wrapper.findAll('.pager button').find((item) => item.text() === t(label))!
  const press = async (label: string) => {
    await button(label).trigger('click')
    await flushPromises()
  }
  return { ...mounted, cells, button, press }
}

describe('audit log', () => {
  it('draws the five columns: Khartoum time, actor, action, record, details as compact JSON or nothing', async () => {
    const { wrapper, cells } = await mountAudit(() =>
      page(
        [
          entry(2, {
            action: 'user.suspend',
            changes: { status: ['active', 'suspended'], reason: 'Documents expired', nested: { a: [1, null] } },
          }),
          entry(1),
          entry(0, { changes: null }),
        ],
        3,
        20,
      ),
    )
    expect(wrapper.get('h1').text()).toBe('Audit log')
    expect(wrapper.findAll('th').map((cell) => cell.text())).toEqual(['When', 'Who', 'Action', 'Record', 'Details'])
    expect(cells()).toEqual([
      [
        '08/03/2025, 01:30:00',
        'Amna Idris',
        'user.suspend',
        'user 01HZX3M8Q5R2T7V9W4Y6B1C3D5',
        '{"status":["active","suspended"],"reason":"Documents expired","nested":{"a":[1,null]}}',
      ],
      ['08/03/2025, 01:30:00', 'Amna Idris', 'user.approve', 'user 01HZX3M8Q5R2T7V9W4Y6B1C3D5', ''],
      ['08/03/2025, 01:30:00', 'Amna Idris', 'user.approve', 'user 01HZX3M8Q5R2T7V9W4Y6B1C3D5', ''],
    ])
    // Machine words and JSON read left to right inside the Arabic page too.
    for (const column of [2, 3, 4]) {
      expect(wrapper.findAll('tbody tr')[0]!.findAll('td')[column]!.find('[dir=ltr]').exists()).toBe(true)
    }
  })

  it('an empty log reads "Nothing here yet." across the five columns, with the total under it', async () => {
    const { wrapper, cells, button } = await mountAudit(() => page([], 0, 20))
    expect(cells()).toEqual([['Nothing here yet.']])
    expect(wrapper.get('tbody td').attributes('colspan')).toBe('5')
    expect(wrapper.get('.pager').text()).toContain('Total: 0')
    expect(button('admin.previous').attributes('disabled')).toBeDefined()
    expect(button('admin.next').attributes('disabled')).toBeDefined()
  })

  it('pages forward until page × per_page reaches the total, and back', async () => {
    const { sent, cells, button, press, wrapper } = await mountAudit((request) => {
      const number = Number(new URL(request.path, 'http://x').searchParams.get('page'))
      return page(number < 3 ? [entry(number * 10), entry(number * 10 + 1)] : [entry(30)], 5)
    })
    expect(wrapper.get('.pager').text()).toContain('Total: 5')
    expect(button('admin.previous').attributes('disabled')).toBeDefined()
    await press('admin.next')
    await press('admin.next')
    expect(cells()).toHaveLength(1)
    expect(button('admin.next').attributes('disabled')).toBeDefined()
    await press('admin.previous')
    expect(cells()).toHaveLength(2)
    expect(button('admin.next').attributes('disabled')).toBeUndefined()
    expect(calls(sent)).toEqual([
      'GET /audit-log?page=1',
      'GET /audit-log?page=2',
      'GET /audit-log?page=3',
      'GET /audit-log?page=2',
    ])
  })

  it('Next is disabled when the last page is exactly full', async () => {
    const { button } = await mountAudit(() => page([entry(1), entry(2)], 2))
    expect(button('admin.next').attributes('disabled')).toBeDefined()
  })

  it.each([
    ['refused', () => answer(500, { error: { code: 'SERVER', message: 'Broken' } })],
    ['unreachable without a stored page', () => 'offline' as const],
  ])('a page that fails (%s) keeps the previous one on screen, with no error and the same page number', async (_, failure) => {
    let failing = false
    const { sent, cells, wrapper, press } = await mountAudit((request) => {
      if (failing && request.path !== '/audit-log?page=1') return failure()
      return page([entry(1, { actor: 'First page' }), entry(2)], 6)
    })
    failing = true
    await press('admin.next')
    expect(cells()[0]![1]).toBe('First page')
    expect(wrapper.find('[role=alert]').exists()).toBe(false)
    expect(wrapper.find('.form-error').exists()).toBe(false)
    // Still on page 1: Previous stays off and Next asks for page 2 again.
    await press('admin.next')
    expect(calls(sent).slice(-2)).toEqual(['GET /audit-log?page=2', 'GET /audit-log?page=2'])
    expect(wrapper.findAll('.pager button')[0]!.attributes('disabled')).toBeDefined()
  })
})

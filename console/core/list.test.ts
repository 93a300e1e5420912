import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { effectScope, nextTick } from 'vue'
import { flushPromises } from '@vue/test-utils'
import { listAddress, usePagedList } from './list'
import { answer, fakeServer, resetCore } from './testing'

beforeEach(() => resetCore('en'))
afterEach(() => resetCore())

describe('listAddress', () => {
  it.each([
    ['page only', 1, [], '/things?page=1'],
    ['empty filters left out', 3, [['q', ''], ['status', null], ['kind', undefined]], '/things?page=3'],
    ['filters in the order given, form-encoded', 2, [['q', 'a b&c'], ['status', 'taken']], '/things?page=2&q=a+b%26c&status=taken'],
  ] as const)('%s', (_, page, filters, expected) => {
    expect(listAddress('/things', page, filters.map(([key, value]) => [key, value]))).toBe(expected)
  })

  it('keeps the query of the path in front of the page', () => {
    expect(listAddress('/things?of=K%201', 2, [['q', 'a']])).toBe('/things?of=K+1&page=2&q=a')
  })
})

describe('usePagedList', () => {
  function start(handler: Parameters<typeof fakeServer>[0]) {
    const sent = fakeServer(handler)
    const scope = effectScope()
    const list = scope.run(() => usePagedList<number>((page) => `/things?page=${page}`))!
    return { sent, list, scope }
  }

  it('loads a page when the page changes, and restart goes back to page 1 with one load', async () => {
    const { sent, list, scope } = start((request) =>
      answer(200, { data: [Number(request.path.slice(-1))], meta: { total: 40, per_page: 20 } }),
    )
    await list.reload()
    list.page.value = 2
    await nextTick()
    await flushPromises()
    expect(list.result.value?.data).toEqual([2])
    list.restart()
    await nextTick()
    await flushPromises()
    list.restart()
    await flushPromises()
    expect(sent.map((request) => request.path)).toEqual([
      '/things?page=1',
      '/things?page=2',
      '/things?page=1',
      '/things?page=1',
    ])
    scope.stop()
  })

  it('keeps the rows of the last success after a failure, and drops an answer overtaken by a later load', async () => {
    const pending: ((value: Response) => void)[] = []
    const { list, scope } = start(() => new Promise<Response>((resolve) => pending.push(resolve)))
    const first = list.reload()
    const second = list.reload()
    pending[1]!(answer(200, { data: [2], meta: { total: 1, per_page: 20 } }))
    await second
    pending[0]!(answer(200, { data: [1], meta: { total: 1, per_page: 20 } }))
    await first
    expect(list.result.value?.data).toEqual([2])

    const failing = list.reload()
    pending[2]!(answer(500, { error: { code: 'SERVER', message: 'Broken' } }))
    await failing
    expect(list.load.error).toBe('Broken')
    expect(list.result.value?.data).toEqual([2])
    scope.stop()
  })
})

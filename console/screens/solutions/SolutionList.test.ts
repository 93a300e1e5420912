import { describe, expect, it } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { answer, calls, freshScreenEachTest, t } from '@/core/testing'
import { mountSolutions, solutionRow } from './testing'

freshScreenEachTest()

const page = (rows: object[], total = rows.length) => answer(200, { data: rows, meta: { total, per_page: 20 } })
const text = (found: { text(): string }) => found.text().replace(/\s+/g, ' ').trim()

describe('solution list', () => {
  it("starts from the query's status; the pager moves on and a filter change goes back to page 1", async () => {
    const { wrapper, sent } = await mountSolutions('/en/admin/solutions?status=submitted', () => page([solutionRow()], 45))
    expect((wrapper.find('select').element as HTMLSelectElement).value).toBe('submitted')
    expect(wrapper.findAll('select option').map((option) => option.text())).toEqual([
      t('orders.all'),
      'Sent',
      'Being priced',
      'Offer ready',
      'Offer accepted',
      'Offer declined',
      'Payment confirmed',
      'In progress',
      'Completed',
    ])
    await wrapper.findAll('.pager button')[1]!.trigger('click')
    await flushPromises()
    await wrapper.find('select').setValue('in_progress')
    await flushPromises()
    await wrapper.find('select').setValue('')
    await flushPromises()
    expect(calls(sent)).toEqual([
      'GET /solution-requests?page=1&status=submitted',
      'GET /solution-requests?page=2&status=submitted',
      'GET /solution-requests?page=1&status=in_progress',
      'GET /solution-requests?page=1',
    ])
  })

  it('follows a new query while shown (a dashboard tile), and not the query of the screen it leaves for', async () => {
    const { wrapper, router, sent } = await mountSolutions('/en/admin/solutions', (request) =>
      // The form left for asks for its choices too.
      request.path.startsWith('/solution-requests') ? page([solutionRow()], 45) : request.path.startsWith('/users') ? page([]) : answer(200, { data: [] }),
    )
    await wrapper.findAll('.pager button')[1]!.trigger('click')
    await flushPromises()
    await router.push('/en/admin/solutions?status=offered')
    await flushPromises()
    expect((wrapper.find('select').element as HTMLSelectElement).value).toBe('offered')
    await router.push('/en/admin/solutions/new?status=completed')
    await flushPromises()
    expect(calls(sent).filter((call) => call.startsWith('GET /solution-requests'))).toEqual([
      'GET /solution-requests?page=1',
      'GET /solution-requests?page=2',
      'GET /solution-requests?page=1&status=offered',
    ])
  })

  it('an unknown status in the query lists every status', async () => {
    const { sent } = await mountSolutions('/en/admin/solutions?status=lost', () => page([]))
    expect(calls(sent)).toEqual(['GET /solution-requests?page=1'])
  })

  it('staff cards: number, status, the offer when made, the text, client, city and time', async () => {
    const { wrapper } = await mountSolutions('/en/admin/solutions', () =>
      page([
        solutionRow(),
        solutionRow({ id: 'S2', number: 5002, status: 'submitted', offer_amount: undefined, currency: undefined }),
        solutionRow({ id: 'S3', number: 5003, status: 'accepted', offer_amount: 3200, currency: 'USD', organization: null }),
      ]),
    )
    const [first, second, third] = wrapper.findAll('.solution-row')
    expect(first!.attributes('href')).toBe('/en/admin/solutions/S1')
    expect(first!.find('.record-card__top').text()).toMatch(/^#5001\s*Offer ready\s*1,500.5 SDG$/)
    expect(first!.find('.record-card__line').text()).toBe('Cement, 40 bags\nSteel bars, 2 tonnes')
    expect(text(first!.find('.record-card__facts'))).toBe('Nile Traders · Bahri · 14/12/2026, 10:00:00')
    expect(second!.find('.record-card__top').text()).toMatch(/^#5002\s*Sent$/)
    expect(second!.find('.solution-row__offer').exists()).toBe(false)
    expect(third!.find('.record-card__top').text()).toMatch(/^#5003\s*Offer accepted\s*3,200 USD$/)
    expect(text(third!.find('.record-card__facts'))).toBe('Bahri · 14/12/2026, 10:00:00')
    expect(wrapper.find('a[href="/en/admin/solutions/new"]').text()).toBe(t('solutions.request'))
  })

  it("a client's cards carry no client name and open its own routes", async () => {
    const { wrapper } = await mountSolutions(
      '/en/solutions',
      () => page([solutionRow({ organization: undefined })]),
      'organization',
    )
    const card = wrapper.find('.solution-row')
    expect(card.attributes('href')).toBe('/en/solutions/S1')
    expect(text(card.find('.record-card__facts'))).toBe('Bahri · 14/12/2026, 10:00:00')
    expect(wrapper.find('a[href="/en/solutions/new"]').exists()).toBe(true)
  })

  it('an empty page says so; a failed load shows its error', async () => {
    const empty = await mountSolutions('/en/admin/solutions', () => page([]))
    expect(empty.wrapper.find('.card-list__none').text()).toBe(t('solutions.none'))
    empty.wrapper.unmount()

    const failed = await mountSolutions('/en/admin/solutions', () => 'offline')
    expect(failed.wrapper.find('.form-error').text()).toBe(t('errors.offline'))
  })
})

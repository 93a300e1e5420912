import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { i18n } from '@/i18n'
import { freshScreenEachTest } from '@/core/testing'
import BarList from './BarList.vue'
import PieChart from './PieChart.vue'
import TrendChart from './TrendChart.vue'

freshScreenEachTest()

const months = [
  { start: '2026-10-01', count: 2 },
  { start: '2026-11-01', count: 9 },
  { start: '2026-12-01', count: 0 },
]
const mountTrend = () => mount(TrendChart, { props: { title: 'Per month', months }, global: { plugins: [i18n] } })
const numbers = (values: (string | undefined)[]) => values.map((value) => Math.round(Number(value)))

describe('trend chart', () => {
  it('scale to the next multiple of 4, a point per month at its height, the last count always shown', () => {
    const wrapper = mountTrend()
    expect(wrapper.findAll('g[aria-hidden] text').map((label) => label.text())).toEqual(['12', '6', '0'])
    const circles = wrapper.findAll('circle')
    const lines = wrapper.findAll('.trend__grid')
    const [topY, , bottomY] = numbers(lines.map((line) => line.attributes('y1')))
    // Heights: 9 of 12 is three quarters up, 0 on the bottom line.
    const ys = numbers(circles.map((circle) => circle.attributes('cy')))
    expect(ys[1]).toBe(Math.round(bottomY! - (bottomY! - topY!) * 0.75))
    expect(ys[2]).toBe(bottomY)
    const xs = numbers(circles.map((circle) => circle.attributes('cx')))
    expect(xs[0]! < xs[1]! && xs[1]! < xs[2]!).toBe(true)
    expect(wrapper.findAll('.trend__count').map((count) => count.text())).toEqual(['0'])
    expect(wrapper.findAll('.trend__point').map((point) => point.attributes('aria-label'))).toEqual([
      'October 2026: 2',
      'November 2026: 9',
      'December 2026: 0',
    ])
    expect(wrapper.findAll('.trend__point text:not(.trend__count)').map((month) => month.text())).toEqual(['Oct', 'Nov', 'Dec'])
  })

  it('a focused or hovered point shows its count with a guide line', async () => {
    const wrapper = mountTrend()
    const points = wrapper.findAll('.trend__point')
    expect(points.every((point) => point.attributes('tabindex') === '0')).toBe(true)
    await points[0]!.trigger('focus')
    expect(wrapper.findAll('.trend__count').map((count) => count.text())).toEqual(['2', '0'])
    expect(wrapper.find('.trend__guide').attributes('x1')).toBe(wrapper.findAll('circle')[0]!.attributes('cx'))
    await points[0]!.trigger('blur')
    await points[1]!.trigger('mouseenter')
    expect(wrapper.findAll('.trend__count').map((count) => count.text())).toEqual(['9', '0'])
    await wrapper.find('svg').trigger('mouseleave')
    expect(wrapper.find('.trend__guide').exists()).toBe(false)
  })

  it('in Arabic time runs right to left with Arabic month names', () => {
    i18n.global.locale.value = 'ar'
    const wrapper = mountTrend()
    const xs = numbers(wrapper.findAll('circle').map((circle) => circle.attributes('cx')))
    expect(xs[0]! > xs[1]! && xs[1]! > xs[2]!).toBe(true)
    expect(wrapper.findAll('.trend__point text:not(.trend__count)').map((month) => month.text())).toEqual([
      'أكتوبر',
      'نوفمبر',
      'ديسمبر',
    ])
  })
})

describe('pie chart', () => {
  const mountPie = (items: { label: string; value: number; text?: string }[]) =>
    mount(PieChart, { props: { title: 'Money', items }, global: { plugins: [i18n] } })

  it('slices and legend keep the colour of their place in the list; zero shares are left out', () => {
    const wrapper = mountPie([
      { label: 'Delivery', value: 0 },
      { label: 'Rental', value: 1, text: '1 SDG' },
      { label: 'Fleet', value: 2 },
    ])
    expect(wrapper.findAll('path').map((slice) => slice.attributes('style'))).toEqual([
      'fill: var(--series-1);',
      'fill: var(--series-2);',
    ])
    expect(wrapper.findAll('.pie__legend li').map((item) => [item.find('.pie__label').text(), item.find('.pie__figure').text()])).toEqual([
      ['Rental', '1 SDG (33%)'],
      ['Fleet', '2 (67%)'],
    ])
    // Two slices: a separator at each one's start.
    expect(wrapper.findAll('.pie__edge')).toHaveLength(2)
  })

  it('one slice is a whole circle without separators; no slice reads "Nothing here yet."', () => {
    const whole = mountPie([{ label: 'Rental', value: 5 }])
    expect(whole.findAll('path')).toHaveLength(0)
    expect(whole.findAll('svg circle')).toHaveLength(1)
    expect(whole.findAll('.pie__edge')).toHaveLength(0)
    expect(mountPie([{ label: 'Rental', value: 0 }]).text()).toBe('MoneyNothing here yet.')
  })
})

describe('bar list', () => {
  it('bars against the largest value, and against 1 when all are 0', () => {
    const widths = (items: { label: string; value: number }[]) =>
      mount(BarList, { props: { title: 'Bars', items } })
        .findAll('.bars__fill')
        .map((fill) => fill.attributes('style'))
    expect(widths([{ label: 'a', value: 4 }, { label: 'b', value: 1 }])).toEqual(['inline-size: 100%;', 'inline-size: 25%;'])
    expect(widths([{ label: 'a', value: 0 }])).toEqual(['inline-size: 0%;'])
  })
})

import { afterEach, describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { i18n, type Locale } from '@/i18n'
import { resetCore } from '@/core/testing'
import Logo from './Logo.vue'

afterEach(() => resetCore())

describe('logo', () => {
  it.each<[Locale, string]>([
    ['ar', 'دنفيلو'],
    ['en', 'Dunvelo'],
  ])('in %s it is 140 pixels wide and named %s', (locale, name) => {
    resetCore(locale)
    const logo = mount(Logo, { global: { plugins: [i18n] } })
    expect(logo.attributes('aria-label')).toBe(name)
    expect((logo.element as HTMLElement).style.inlineSize).toBe('140px')
  })
})

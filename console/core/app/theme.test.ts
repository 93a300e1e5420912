import { describe, expect, it } from 'vitest'
import { followSystemTheme } from './theme'

/** A colour-scheme query whose answer the test changes. */
function fakeQuery(matches: boolean) {
  const target = new EventTarget()
  const query = Object.assign(target, { matches, media: '(prefers-color-scheme: dark)' }) as unknown as MediaQueryList
  return {
    query,
    change(dark: boolean) {
      Object.assign(query, { matches: dark })
      target.dispatchEvent(new Event('change'))
    },
  }
}

describe('theme', () => {
  it('follows the system preference at start and on every change', () => {
    const system = fakeQuery(true)
    followSystemTheme(system.query)
    expect(document.documentElement.dataset.theme).toBe('dark')
    system.change(false)
    expect(document.documentElement.dataset.theme).toBe('light')
    system.change(true)
    expect(document.documentElement.dataset.theme).toBe('dark')
  })
})

import { afterEach, describe, expect, it } from 'vitest'
import { idleTooLong } from './activity'

const now = 1_800_000_000_000
const minutes = (n: number) => n * 60_000

afterEach(() => localStorage.clear())

describe('idle check at start', () => {
  it.each([
    ['first start ever (nothing stored)', null, null, true],
    ['16 minutes with the default 15-minute limit', null, now - minutes(16), true],
    ['14 minutes with the default limit', null, now - minutes(14), false],
    ['exactly the limit', String(minutes(15)), now - minutes(15), false],
    ['61 seconds with a 1-minute limit', String(minutes(1)), now - 61_000, true],
    ['2 hours with a 3-hour limit', String(minutes(180)), now - minutes(120), false],
    ['an unreadable limit falls back to 15 minutes', 'soon', now - minutes(14), false],
    ['an empty activity time counts as never', null, '', true],
  ])('%s: %j', (_case, limit, last, expected) => {
    if (limit !== null) localStorage.setItem('dv_idle_ms', limit)
    if (last !== null) localStorage.setItem('dv_last_activity', String(last))
    expect(idleTooLong(now)).toBe(expected)
  })
})

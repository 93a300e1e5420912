import { describe, expect, it } from 'vitest'

describe('process time zone', () => {
  it('is the one this run was started with', () => {
    const expected = process.env.DV_EXPECTED_TZ
    if (expected) expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(expected)
  })
})

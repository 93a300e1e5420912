import { describe, expect, it } from 'vitest'
import { totp } from './totp'

// RFC 6238 SHA-1 vectors (secret "12345678901234567890"), last six digits.
describe('totp', () => {
  it.each([
    [59, '287082'],
    [1111111109, '081804'],
    [1234567890, '005924'],
    [20000000000, '353130'],
  ])('at %i s gives %s', (seconds, code) => {
    expect(totp('GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ', seconds * 1000)).toBe(code)
  })
})

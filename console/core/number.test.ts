import { describe, expect, it } from 'vitest'
import { readNumber, type NumberLimits } from './number'

const price: NumberLimits = { min: 0.01, max: 1_000_000_000, decimals: 2 }
const count: NumberLimits = { min: 1, max: 200, decimals: 0 }

describe('readNumber', () => {
  it.each([
    ['', price, { value: '', code: '' }],
    ['  ', price, { value: '', code: '' }],
    ['12.5', price, { value: 12.5, code: '' }],
    ['12.50', price, { value: 12.5, code: '' }],
    ['.5', price, { value: 0.5, code: '' }],
    ['12.345', price, { value: 12.345, code: 'not_multiple_of' }],
    ['0', price, { value: 0, code: 'too_small' }],
    ['99999999999999', price, { value: 99999999999999, code: 'too_big' }],
    ['12a', price, { value: '', code: 'invalid_type' }],
    ['1e3', price, { value: '', code: 'invalid_type' }],
    ['1.2.3', price, { value: '', code: 'invalid_type' }],
    ['3.0', count, { value: 3, code: '' }],
    ['2.5', count, { value: 2.5, code: 'not_multiple_of' }],
    ['201', count, { value: 201, code: 'too_big' }],
    ['2.123456', {}, { value: 2.123456, code: '' }],
  ] as const)('%j with %j', (text, limits, read) => {
    expect(readNumber(text, limits)).toEqual(read)
  })
})

import { describe, expect, it } from 'vitest'
import { normalisePhone, normalisePlate, westernDigits } from './normalise'

describe('normalisePhone', () => {
  it.each([
    ['0912345678', '+249912345678'],
    ['٠٩١٢٣٤٥٦٧٨', '+249912345678'],
    ['091 234 5678', '+249912345678'],
    ['(091) 234-56.78', '+249912345678'],
    ['\t091\u00a0234 5678 ', '+249912345678'],
    ['912345678', '+249912345678'],
    ['112345678', '+249112345678'],
    ['249912345678', '+249912345678'],
    ['00249912345678', '+249912345678'],
    ['0044 20 7946 0958', '+442079460958'],
    ['+249912345678', '+249912345678'],
    ['+12345678', '+12345678'],
    ['+123456789012345', '+123456789012345'],
  ])('accepts %j as %s', (input, phone) => {
    expect(normalisePhone(input)).toEqual({ ok: true, phone })
  })

  it.each([
    ['812345678', 'nine digits not starting with 1 or 9'],
    ['+1234567', 'seven digits'],
    ['+1234567890123456', 'sixteen digits'],
    ['+0912345678', 'zero after the plus'],
    ['000912345678', '00 followed by a zero'],
    ['09123456789', 'local form with ten digits after the 0'],
    ['2499123456', '249 with seven digits'],
    ['۰۹۱۲۳۴۵۶۷۸', 'Persian digits are not converted'],
    ['0912x45678', 'a letter'],
    ['', 'empty'],
  ])('refuses %j (%s) with phone', (input) => {
    expect(normalisePhone(input)).toEqual({ ok: false, code: 'phone' })
  })

  it('checks the 30-character limit on the text as given, before removing separators', () => {
    const spaced = '0 9 1 2 3 4 5 6 7 8'.padEnd(30, ' ')
    expect(normalisePhone(spaced)).toEqual({ ok: true, phone: '+249912345678' })
    expect(normalisePhone(spaced + ' ')).toEqual({ ok: false, code: 'too_big' })
  })
})

describe('normalisePlate', () => {
  it.each([
    ['  ab   12 ', 'AB 12'],
    ['kh\t\n 1234', 'KH 1234'],
    ['خ ١٢٣', 'خ ١٢٣'],
    ['ABC', 'ABC'],
  ])('%j becomes %j', (input, plate) => {
    expect(normalisePlate(input)).toBe(plate)
  })
})

describe('westernDigits', () => {
  it.each([
    ['٢٥', '25'],
    ['۰۱۲۳۴۵۶۷۸۹', '0123456789'],
    ['١٢٫٥', '12.5'],
    ['١٬٢٥٠٫٧٥', '1250.75'],
    ['٠١٢٣-٤٥٦', '0123-456'],
    ['12.5', '12.5'],
    ['رقم ٣', 'رقم 3'],
  ])('%s reads as %s', (typed, western) => {
    expect(westernDigits(typed)).toBe(western)
  })
})

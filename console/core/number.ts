// What a number box holds: the number typed, or why it is not one the form takes.

export interface NumberLimits {
  min?: number
  max?: number
  /** Places after the point; absent for any. */
  decimals?: number
}

export type ReadNumber = { value: number | ''; code: string }

const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)$/

/** The number in a box's (Western-digit) text, with the code of its fault, '' when none. */
export function readNumber(text: string, limits: NumberLimits): ReadNumber {
  const typed = text.trim()
  if (typed === '') return { value: '', code: '' }
  if (!NUMBER.test(typed)) return { value: '', code: 'invalid_type' }
  const value = Number(typed)
  const places = typed.includes('.') ? typed.split('.')[1]!.replace(/0+$/, '').length : 0
  if (limits.min !== undefined && value < limits.min) return { value, code: 'too_small' }
  if (limits.max !== undefined && value > limits.max) return { value, code: 'too_big' }
  if (limits.decimals !== undefined && places > limits.decimals) return { value, code: 'not_multiple_of' }
  return { value, code: '' }
}

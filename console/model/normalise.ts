// Normalisation of typed digits, phone numbers and vehicle plates as the platform stores them.

export type PhoneResult = { ok: true; phone: string } | { ok: false; code: 'too_big' | 'phone' }

const MAX_PHONE_INPUT = 30
const SEPARATORS = /[\s\-().]/g
const ARABIC_INDIC_DIGITS = /[\u0660-\u0669]/g
const EXTENDED_ARABIC_INDIC_DIGITS = /[\u06F0-\u06F9]/g
const ARABIC_DECIMAL_SEPARATOR = /\u066B/g
const ARABIC_THOUSANDS_SEPARATOR = /\u066C/g
const INTERNATIONAL = /^\+[1-9][0-9]{7,14}$/

/**
 * Arabic-Indic (٠–٩) and Extended Arabic-Indic (۰–۹) digits as 0–9, the Arabic
 * decimal separator as "." and its thousands separator dropped; the rest as typed.
 */
export function westernDigits(text: string): string {
  return text
    .replace(ARABIC_INDIC_DIGITS, (d) => String(d.charCodeAt(0) - 0x0660))
    .replace(EXTENDED_ARABIC_INDIC_DIGITS, (d) => String(d.charCodeAt(0) - 0x06f0))
    .replace(ARABIC_DECIMAL_SEPARATOR, '.')
    .replace(ARABIC_THOUSANDS_SEPARATOR, '')
}

/** Sudanese local and international forms to "+<country><number>". */
export function normalisePhone(text: string): PhoneResult {
  if (text.length > MAX_PHONE_INPUT) return { ok: false, code: 'too_big' }
  // Only ٠–٩: the phone rule leaves Extended Arabic-Indic digits as typed, so they are refused.
  let phone = text
    .replace(SEPARATORS, '')
    .replace(ARABIC_INDIC_DIGITS, (d) => String(d.charCodeAt(0) - 0x0660))
  if (phone.startsWith('00')) phone = '+' + phone.slice(2)
  else if (/^0[0-9]{9}$/.test(phone)) phone = '+249' + phone.slice(1)
  else if (/^249[0-9]{9}$/.test(phone)) phone = '+' + phone
  else if (/^[19][0-9]{8}$/.test(phone)) phone = '+249' + phone
  return INTERNATIONAL.test(phone) ? { ok: true, phone } : { ok: false, code: 'phone' }
}

/** Trimmed, upper-cased, every run of white space folded to one space. */
export function normalisePlate(text: string): string {
  return text.trim().toUpperCase().replace(/\s+/g, ' ')
}

import { afterEach, describe, expect, it } from 'vitest'
import { startLanguage } from './locale'

afterEach(() => localStorage.clear())

describe('the language of the first screen', () => {
  it.each([
    ['#/en/admin/orders?page=2', null, 'en'],
    ['#/en', 'ar', 'en'],
    ['#/ar/login', 'en', 'ar'],
    ['#/english/x', 'en', 'en'],
    ['#/english/x', null, 'ar'],
    ['', 'en', 'en'],
    ['#/fr/admin', null, 'ar'],
  ])('%s with %s stored: %s', (hash, stored, language) => {
    if (stored) localStorage.setItem('dv_lang', stored)
    expect(startLanguage(hash)).toBe(language)
  })
})

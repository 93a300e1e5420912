// The two catalogues as written: same key tree, same placeholders, the message
// syntax kept to named placeholders and the one literal, and every text renders.
import { describe, expect, it } from 'vitest'
import arSource from './ar.json?raw'
import enSource from './en.json?raw'
import { i18n, locales, type Locale } from './index'

type Tree = string | Tree[] | { [name: string]: Tree }

/** Every text of a catalogue by its dotted key; list items are keyed by index. */
function texts(source: string): Map<string, string> {
  const found = new Map<string, string>()
  const walk = (node: Tree, path: string) => {
    if (typeof node === 'string') found.set(path, node)
    else for (const [name, child] of Object.entries(node)) walk(child, path ? `${path}.${name}` : name)
  }
  walk(JSON.parse(source) as Tree, '')
  return found
}

const catalogues: Record<Locale, Map<string, string>> = { ar: texts(arSource), en: texts(enSource) }
const bothLanguages = locales.map((language) => [language, catalogues[language]] as const)

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1] as string).sort()
const literals = (text: string) => [...text.matchAll(/\{'([^']*)'\}/g)].map((m) => m[1])
/** Keys whose text may use the literal form: the vertical bar of the site title. */
const literalKeys = ['site.title']

describe('catalogue parity', () => {
  it('both languages have exactly the same keys', () => {
    const missingIn = (a: Map<string, string>, b: Map<string, string>) => [...b.keys()].filter((key) => !a.has(key))
    expect(missingIn(catalogues.ar, catalogues.en)).toEqual([])
    expect(missingIn(catalogues.en, catalogues.ar)).toEqual([])
  })

  it('every key has the same placeholders in both languages', () => {
    const differing = [...catalogues.en].filter(
      ([key, text]) => placeholders(text).join() !== placeholders(catalogues.ar.get(key) ?? '').join(),
    )
    expect(differing).toEqual([])
  })

  it('the brand appears in the same keys, in each language its own form', () => {
    const carrying = (catalogue: Map<string, string>, brand: string) =>
      [...catalogue].filter(([, text]) => text.includes(brand)).map(([key]) => key)
    expect(catalogues.en.get('brand')).toBe('Dunvelo')
    expect(catalogues.ar.get('brand')).toBe('دنفيلو')
    expect(carrying(catalogues.ar, 'دنفيلو')).toEqual(carrying(catalogues.en, 'Dunvelo'))
    expect(carrying(catalogues.ar, 'Dunvelo')).toEqual([])
  })
})

describe.each(bothLanguages)('syntax of the %s texts', (language, catalogue) => {
  it('reserved characters appear only inside named placeholders or literals', () => {
    const faulty = [...catalogue].filter(
      ([, text]) => /[|@{}]/.test(text.replace(/\{'[^']*'\}/g, '').replace(/\{\w+\}/g, '')),
    )
    expect(faulty).toEqual([])
  })

  it('the one literal is the vertical bar, and only where allowed', () => {
    const withLiterals = [...catalogue].filter(([, text]) => literals(text).length > 0)
    expect(withLiterals.map(([key]) => key)).toEqual(literalKeys)
    expect(withLiterals.flatMap(([, text]) => literals(text))).toEqual(['|'])
  })

  it('every text renders through vue-i18n with its placeholders filled', () => {
    i18n.global.locale.value = language
    const unrendered = [...catalogue].filter(([key, text]) => {
      const values = Object.fromEntries(placeholders(text).map((name) => [name, `<${name}>`]))
      const shown = i18n.global.t(key, values)
      return shown === key || /[{}]/.test(shown) || Object.values(values).some((value) => !shown.includes(value))
    })
    expect(unrendered).toEqual([])
  })

  it('no text is empty or padded with spaces', () => {
    expect([...catalogue].filter(([, text]) => text === '' || text.trim() !== text)).toEqual([])
  })
})

it('every Arabic text is written in Arabic', () => {
  expect([...catalogues.ar].filter(([, text]) => !/[\u0621-\u064A]/.test(text))).toEqual([])
})

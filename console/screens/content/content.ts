// The content screen's tabs, the fields of each record it edits, and how its
// answers become the records the forms show: the screen only draws these.
import type { FieldSpec, Row } from '@/core/autoform'

export const contentTabs = ['pages', 'team', 'faqs', 'contacts', 'messages'] as const

export interface Page extends Row {
  slug: string
  published?: boolean
}

export interface Message {
  id: string
  name: string
  phone: string
  created_at: string
  read_at: string | null
  message: string
}

/** The catalogue key of a page's title: the site's own pages by their menu names, the rest as legal pages. */
export function pageTitleKey(slug: string): string {
  if (slug === 'about') return 'nav.about'
  if (slug === 'payment-help') return 'nav.help'
  return `legal.${slug}`
}

/** The member `{base}_ar` or `{base}_en` of the display language. */
export function inLanguage(row: Row, base: string, locale: string): string {
  return String(row[`${base}_${locale === 'ar' ? 'ar' : 'en'}`] ?? '')
}

const text = (key: string): FieldSpec => ({ key })
const longText = (key: string): FieldSpec => ({ key, type: 'textarea' })
const sort: FieldSpec = { key: 'sort', type: 'number' }
const published: FieldSpec = { key: 'published', type: 'checkbox' }

export const pageFields: FieldSpec[] = [text('title_ar'), text('title_en'), longText('body_ar'), longText('body_en'), published]

/** A member's fields; the photo's label is the caller's, in the display language. */
export function teamFields(photoLabel: string): FieldSpec[] {
  return [
    text('name_ar'),
    text('name_en'),
    text('title_ar'),
    text('title_en'),
    sort,
    published,
    { key: 'photo_file_id', type: 'image', label: photoLabel },
  ]
}

export const faqFields: FieldSpec[] = [
  text('question_ar'),
  text('question_en'),
  longText('answer_ar'),
  longText('answer_en'),
  sort,
  published,
]

export const contactFields: FieldSpec[] = [
  { key: 'phones', type: 'textarea', ltr: true },
  { key: 'email', ltr: true },
  text('address_ar'),
  text('address_en'),
  text('hours_ar'),
  text('hours_en'),
]

/** New members and questions come first unless given another place. */
export const sortedDefaults: Readonly<Row> = { sort: 0 }

/** The contact details as the form edits them: the phones one per line. */
export function contactRecord(contacts: Row): Row {
  const phones = Array.isArray(contacts.phones) ? contacts.phones : []
  return { ...contacts, phones: phones.join('\n') }
}

/** The phones typed one per line, trimmed, without empty lines. */
export function phoneList(typed: unknown): string[] {
  return String(typed ?? '')
    .split(/\r?\n|\r/)
    .map((line) => line.trim())
    .filter((line) => line !== '')
}

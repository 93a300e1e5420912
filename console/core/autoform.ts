// The generic record editor's vocabulary: AutoForm draws a form from a list of
// field descriptions, CrudList a list of records whose add and edit open one.
import { apiRequest } from './transport'

export type FieldType = 'number' | 'textarea' | 'checkbox' | 'select' | 'image'

export interface FieldSpec {
  /** The record's member name. */
  key: string
  /** Absent for a one-line text field. */
  type?: FieldType
  /** Shown instead of `admin.fields.{key}`. */
  label?: string
  /** The choices of a `select`. */
  options?: { value: string; label: string }[]
  /** For `number`: an empty field is sent as null instead of 0. */
  nullable?: boolean
  /** A machine value (phone numbers, an e-mail, a version) that reads left to right in Arabic too. */
  ltr?: boolean
  /** Digits typed in Arabic script are kept as 0–9 (an account number, a version). */
  digits?: boolean
}

export type Row = Record<string, unknown>
export type Body = Record<string, unknown>

/** What a field holds while it is edited: a checkbox's tick, else the text typed (a number field's as a number). */
export type FieldValue = string | number | boolean

/** A field's starting value from the record's member: missing or null is empty, or unticked. */
export function startValue(field: FieldSpec, member: unknown): FieldValue {
  if (field.type === 'checkbox') return member === true || member === 1
  if (member === null || member === undefined) return ''
  return typeof member === 'number' ? member : String(member)
}

/** What the body carries for a field's value; an image's is its stored file's id. */
export function sentValue(field: FieldSpec, value: FieldValue): unknown {
  switch (field.type) {
    case 'number':
      return value === '' ? (field.nullable ? null : 0) : Number(value)
    case 'image':
      return value === '' ? null : value
    case 'checkbox':
      return value === true
    default:
      return value
  }
}

/** Saves a body; rejects with the ApiError of a refused save. */
export type SaveRecord = (body: Body) => Promise<unknown>
/** Saves a new row (no id) or an existing one. */
export type SaveRow = (body: Body, id?: string) => Promise<unknown>

/** The save of every list of rows: POST to the collection, PUT to the collection/id. */
export function saveToCollection(collection: string): SaveRow {
  return (body, id) =>
    id === undefined
      ? apiRequest('POST', collection, body)
      : apiRequest('PUT', `${collection}/${encodeURIComponent(id)}`, body)
}

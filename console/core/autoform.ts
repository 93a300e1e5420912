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
}

export type Row = Record<string, unknown>
export type Body = Record<string, unknown>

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

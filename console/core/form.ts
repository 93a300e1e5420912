// One action at a time for a form or a block of a screen, with what the screen
// shows about it. Only ApiErrors become state; any other error passes on.
import { reactive, toRaw, type InjectionKey, type Ref } from 'vue'
import { hasKey, i18n } from '@/i18n'
import { ApiError } from './transport'

/**
 * The text for a server field error code, or "Check this field" for codes the
 * current language has no text for (an English text is never borrowed here).
 */
export function fieldErrorText(code: string): string {
  const key = `errors.fields.${code}`
  return i18n.global.t(hasKey(key) ? key : 'errors.fields.invalid')
}

/**
 * The text of each field error under its name and, for a nested member
 * (`prices.0.price`, `driver_prices.day`), also under its top-level member
 * unless that has an error of its own: most screens show only that one.
 */
export function fieldTexts(codes: Record<string, string>): Record<string, string> {
  const texts: Record<string, string> = {}
  for (const [name, code] of Object.entries(codes)) texts[name] = fieldErrorText(code)
  for (const [name, code] of Object.entries(codes)) {
    const top = name.split('.')[0]!
    if (!(top in texts)) texts[top] = fieldErrorText(code)
  }
  return texts
}

/** A list member's own error, for a screen that shows its entries' errors at the entries: '' while they do. */
export function groupError(fields: Record<string, string>, member: string): string {
  return Object.keys(fields).some((name) => name.startsWith(`${member}.`)) ? '' : (fields[member] ?? '')
}

/** The error a `Field` shows, for a control inside it that would otherwise say the same again. */
export const fieldErrorKey: InjectionKey<Readonly<Ref<string>>> = Symbol('field error')

/** The server's refusal of a save or a decision made on a record read before someone else changed it. */
const staleCode = 'STALE'

/** The number of the latest run of each runner; kept off the observable state. */
const latestRun = new WeakMap<FormRunner, number>()

export class FormRunner {
  busy = false
  error = ''
  done = false
  /** The last run was refused because someone else changed the record since it was read. */
  stale = false
  /** The last run was refused because the record moved on meanwhile (409, stale included): what is shown is old. */
  conflict = false
  fields: Record<string, string> = {}

  constructor() {
    // Observable by the screen that creates it.
    return reactive(this) as this
  }

  /** True when the action succeeded, false when it raised an ApiError. */
  async run(action: () => Promise<unknown>): Promise<boolean> {
    const self = toRaw(this)
    const attempt = (latestRun.get(self) ?? 0) + 1
    latestRun.set(self, attempt)
    // A run overtaken by a later one (a list reloaded before its last load ended)
    // leaves the state to the later run: only the latest attempt is shown.
    const latest = () => latestRun.get(self) === attempt
    this.busy = true
    this.error = ''
    this.done = false
    this.stale = false
    this.conflict = false
    this.fields = {}
    try {
      await action()
      if (latest()) this.done = true
      return true
    } catch (error) {
      if (!(error instanceof ApiError)) throw error
      if (latest()) {
        this.error = error.message
        this.stale = error.code === staleCode
        this.conflict = error.status === 409
        this.fields = fieldTexts(error.fields)
      }
      return false
    } finally {
      if (latest()) this.busy = false
    }
  }

  /**
   * The console's own check refused the form: its field texts (a control's
   * own words where it has them) and the server's words for that, nothing sent.
   */
  refuse(codes: Record<string, string>, words: Record<string, string> = {}) {
    Object.assign(this, { done: false, stale: false, conflict: false })
    this.error = i18n.global.t('errors.checkFields')
    this.fields = { ...fieldTexts(codes), ...words }
  }
}

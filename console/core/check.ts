// The console's own check of a form before it sends: each control's fault in
// the code the server gives the same fault, so both read the same text.

export type Control = HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement

export interface Fault {
  control: Control
  code: string
  /** A self-checking control's own words for its fault (`data-fault-text`), when it says more than the code's text. */
  text?: string
}

const isControl = (element: Element): element is Control =>
  element instanceof HTMLInputElement || element instanceof HTMLSelectElement || element instanceof HTMLTextAreaElement

const typesText = new Set(['text', 'search', 'email', 'tel', 'url', 'password'])

/**
 * A control's fault, or null. A control that checks itself (a number or date
 * box) says so through `setCustomValidity(code)`, so its message is the code.
 */
export function controlFault(control: Control): string | null {
  if (!control.willValidate) return null
  const validity = control.validity
  if (validity.customError) return control.validationMessage
  if (validity.badInput) return 'invalid_type'
  if (validity.valueMissing) return 'required'
  // Only spaces would be trimmed to nothing by the server.
  const typed = control instanceof HTMLTextAreaElement || (control instanceof HTMLInputElement && typesText.has(control.type))
  if (typed && control.required && control.value.trim() === '') return 'required'
  if (validity.typeMismatch || validity.patternMismatch) return 'invalid_format'
  if (validity.tooLong || validity.rangeOverflow) return 'too_big'
  if (validity.tooShort || validity.rangeUnderflow) return 'too_small'
  if (validity.stepMismatch) return 'not_multiple_of'
  return null
}

/** Every faulty control of the form, in the order they are drawn. */
export function formFaults(form: HTMLFormElement): Fault[] {
  const faults: Fault[] = []
  for (const element of Array.from(form.elements)) {
    if (!isControl(element)) continue
    const code = controlFault(element)
    if (code) faults.push({ control: element, code, text: element.dataset.faultText || undefined })
  }
  return faults
}

/** The faults by control name, the first fault of a name kept; unnamed controls have no field to show at. */
export function faultCodes(faults: Fault[]): Record<string, string> {
  const codes: Record<string, string> = {}
  for (const { control, code } of faults) if (control.name && !(control.name in codes)) codes[control.name] = code
  return codes
}

/** The controls' own words for their faults, by name, as `faultCodes` keeps them. */
export function faultWords(faults: Fault[]): Record<string, string> {
  const words: Record<string, string> = {}
  const codes = faultCodes(faults)
  for (const { control, code, text } of faults) if (text && codes[control.name] === code) words[control.name] ??= text
  return words
}

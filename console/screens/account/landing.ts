// Where a successful sign-in leads.
import type { RouteLocationRaw } from 'vue-router'
import { isStaff } from '@/model/roles'

/** Only a screen address of this console, in either language, is followed. */
const consoleAddress = /^\/(ar|en)\//

export function landingAfterSignIn(
  next: unknown,
  user: { role: string; status: string },
  lang: string,
): RouteLocationRaw {
  const address = typeof next === 'string' ? next : ''
  if (consoleAddress.test(address)) return address
  const name = isStaff(user) && user.status === 'active' ? 'admin' : 'account'
  return { name, params: { lang } }
}

/** The sign-in body: the code trimmed, and left out when empty. */
export function signInBody(email: string, password: string, code: string): Record<string, string> {
  const trimmed = code.trim()
  return trimmed ? { email, password, code: trimmed } : { email, password }
}

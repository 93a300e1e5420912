// Rules built on a user's role, account state and e-mail verification.
import type { Role } from './lists'

/** The members of the user record that the rules read. */
export interface AccountFacts {
  role: string
  status: string
  email_verified: boolean
  organization_type?: string | null
}

export const staffRoles: readonly Role[] = ['admin', 'employee']

export function isStaff(user: Pick<AccountFacts, 'role'>): boolean {
  return (staffRoles as readonly string[]).includes(user.role)
}

/** Present, active and with a confirmed e-mail address: all three. */
export function isActiveAccount(user: AccountFacts | null | undefined): boolean {
  return !!user && user.status === 'active' && user.email_verified === true
}

/** `company` for a company organization, otherwise the role; labelled `roles.<kind>`. */
export function accountKind(user: Pick<AccountFacts, 'role' | 'organization_type'>): string {
  return user.organization_type === 'company' ? 'company' : user.role
}

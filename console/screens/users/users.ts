// The accounts list: its address, who may act on which row and with what, and
// the body of a new account.
import { listAddress } from '@/core/list'
import { organizationTypes, type AccountState, type OrganizationType, type Role, type ValueList } from '@/model/lists'
import { isStaff } from '@/model/roles'

/** One row of GET /users. */
export interface UserRow {
  id: string
  name: string
  organization_name?: string | null
  supplier?: { company_name?: string | null } | null
  phone: string
  email: string
  role: Role
  organization_type?: OrganizationType | null
  status: AccountState
  driver?: { licence_file_id?: string | null } | null
  /** Sent back with every action: one taken on an account changed since the row was read is refused. */
  version?: number
}

/** The role filter: the organization role is offered as its two kinds. */
const roleChoiceValues = ['admin', 'employee', 'company', 'organization', 'vehicle_partner', 'driver', 'supplier'] as const
export type RoleChoice = (typeof roleChoiceValues)[number]
export const roleChoices: ValueList<RoleChoice> = { values: roleChoiceValues, namespace: 'roles' }

/** The address of a page with the filters; a company or organization is the organization role of that kind. */
export function usersAddress(page: number, q: string, role: RoleChoice | '', status: AccountState | ''): string {
  const kind = (organizationTypes.values as readonly string[]).includes(role) ? role : ''
  return listAddress('/users', page, [
    ['q', q],
    ['role', kind ? 'organization' : role],
    ['status', status],
    ['organization_type', kind],
  ])
}

export type RowAction = 'licence' | 'approve' | 'reject' | 'suspend' | 'makeOrganization' | 'makeCompany' | 'resetPassword'

/** Not oneself; an employee only accounts that are not staff. */
export function mayManage(me: { id: string; role: string } | null, row: Pick<UserRow, 'id' | 'role'>): boolean {
  if (!me || me.id === row.id) return false
  return me.role === 'admin' || !isStaff(row)
}

/** The buttons of a row, in the order shown; each is named by its catalogue key under `admin.`. */
export function rowActions(me: { id: string; role: string } | null, row: UserRow): RowAction[] {
  const actions: RowAction[] = []
  if (row.driver?.licence_file_id) actions.push('licence')
  if (!mayManage(me, row)) return actions
  if (row.status !== 'active') actions.push('approve')
  if (row.status === 'pending') actions.push('reject')
  if (row.status === 'active') actions.push('suspend')
  if (row.role === 'organization') actions.push(row.organization_type === 'company' ? 'makeOrganization' : 'makeCompany')
  actions.push('resetPassword')
  return actions
}

/** The roles a staff member may give a new account; company and organization are kinds of the organization role. */
export function newUserRoles(myRole: string | undefined): NewUserRole[] {
  const roles: NewUserRole[] = ['company', 'organization', 'vehicle_partner']
  return myRole === 'admin' ? [...roles, 'employee', 'admin'] : roles
}
export type NewUserRole = 'company' | 'organization' | 'vehicle_partner' | 'employee' | 'admin'

export interface NewUser {
  role: NewUserRole
  organization_name: string
  name: string
  phone: string
  password: string
  email: string
}

export const blankNewUser = (): NewUser => ({
  role: 'organization',
  organization_name: '',
  name: '',
  phone: '',
  password: '',
  email: '',
})

export const isOrganizationKind = (role: NewUserRole): role is OrganizationType => role === 'company' || role === 'organization'

/** The body of POST /users: an organization's name and kind only for an organization. */
export function newUserBody(entry: NewUser): Record<string, string> {
  const { role, organization_name, ...person } = entry
  if (!isOrganizationKind(role)) return { role, ...person }
  return { role: 'organization', organization_type: role, organization_name, ...person }
}

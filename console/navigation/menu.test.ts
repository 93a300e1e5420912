import { describe, expect, it } from 'vitest'
import { groupOfPath, menuFor } from './menu'

const labels = (role: string) => menuFor(role).flatMap((group) => group.entries.map((entry) => entry.label))

describe('menu', () => {
  it('leaves the admin-only entries out for an employee', () => {
    const employee = labels('employee')
    expect(employee.map((label) => label.replace('admin.', ''))).toEqual([
      'home', 'orders', 'rentals', 'fleet', 'procurement', 'solutions', 'users', 'vehicles', 'payments', 'reports', 'content',
    ])
    expect(labels('admin').filter((label) => !employee.includes(label))).toEqual([
      'admin.earnings',
      'admin.settings',
      'admin.audit',
    ])
  })

  const addressOf = (route: string) => '/en/admin' + (route === 'admin' ? '' : '/' + route.replace('admin-', ''))
  it.each([
    ['/en/admin/orders', 'services'],
    ['/en/admin/fleet/01HX', 'services'],
    ['/en/admin/users', 'people'],
    ['/en/admin/audit', 'system'],
    ['/en/admin', null],
    ['/en/admin/ordersx', null],
    ['/en/admin/notifications', null],
  ])('%s belongs to %s', (path, group) => {
    expect(groupOfPath(menuFor('admin'), path, addressOf)).toBe(group)
  })
})

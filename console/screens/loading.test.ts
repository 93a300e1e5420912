import { describe, expect, it } from 'vitest'
import type { Component } from 'vue'
import { freshScreenEachTest, mountRoutes, t } from '@/core/testing'
import Notifications from './notifications/Notifications.vue'
import Earnings from './payments/Earnings.vue'
import Payments from './payments/Payments.vue'
import Suppliers from './procurement/Suppliers.vue'
import Audit from './reports/Audit.vue'
import Users from './users/Users.vue'

freshScreenEachTest()

// A server that has not answered yet.
const pending = () => new Promise<never>(() => {})

describe('lists while their first page is on the way', () => {
  it.each<[string, Component, string, string, Record<string, unknown>?]>([
    ['notifications', Notifications, 'notifications', 'notices.none'],
    ['supplier catalogues', Suppliers, 'catalogs', 'suppliers.none', { admin: true }],
    ['users', Users, 'users', 'admin.empty'],
    ['audit log', Audit, 'audit-log', 'admin.empty'],
    ['payments', Payments, 'payments', 'admin.empty'],
    ['earnings', Earnings, 'earnings', 'payouts.nothing'],
  ])('%s: say they are loading, not that they are empty', async (_, component, path, empty, props) => {
    const { wrapper } = await mountRoutes([{ path: `/:lang/admin/${path}`, component, props }], `/en/admin/${path}`, pending)
    const status = wrapper.findAll('[role=status]').map((found) => found.text())
    expect(status).toContain(t('admin.loading'))
    expect(wrapper.text()).not.toContain(t(empty))
    wrapper.unmount()
  })
})

// The console menu as data: groups of route entries, which entries a role sees,
// and which group the current address belongs to.
import type { Component } from 'vue'
import {
  IconCalendarEvent,
  IconCar,
  IconCash,
  IconChartBar,
  IconCoins,
  IconFileText,
  IconHistory,
  IconHome,
  IconPuzzle,
  IconSettings,
  IconShoppingCart,
  IconTruck,
  IconTruckDelivery,
  IconUsers,
} from '@tabler/icons-vue'
import { readStored, writeStored } from '@/core/store'

export interface MenuEntry {
  route: string
  label: string
  icon: Component
  adminOnly?: boolean
}

export interface MenuGroup {
  /** Empty for the entry without a group, which is always open. */
  key: string
  entries: MenuEntry[]
}

export const menuGroups: MenuGroup[] = [
  { key: '', entries: [{ route: 'admin', label: 'admin.home', icon: IconHome }] },
  {
    key: 'services',
    entries: [
      { route: 'admin-orders', label: 'admin.orders', icon: IconTruckDelivery },
      { route: 'admin-rentals', label: 'admin.rentals', icon: IconCalendarEvent },
      { route: 'admin-fleet', label: 'admin.fleet', icon: IconTruck },
      { route: 'admin-quotes', label: 'admin.procurement', icon: IconShoppingCart },
      { route: 'admin-solutions', label: 'admin.solutions', icon: IconPuzzle },
    ],
  },
  { key: 'people', entries: [{ route: 'admin-users', label: 'admin.users', icon: IconUsers }] },
  { key: 'vehicles', entries: [{ route: 'admin-vehicles', label: 'admin.vehicles', icon: IconCar }] },
  {
    key: 'money',
    entries: [
      { route: 'admin-payments', label: 'admin.payments', icon: IconCash },
      { route: 'admin-earnings', label: 'admin.earnings', icon: IconCoins, adminOnly: true },
    ],
  },
  { key: 'reports', entries: [{ route: 'admin-reports', label: 'admin.reports', icon: IconChartBar }] },
  {
    key: 'system',
    entries: [
      { route: 'admin-content', label: 'admin.content', icon: IconFileText },
      { route: 'admin-settings', label: 'admin.settings', icon: IconSettings, adminOnly: true },
      { route: 'admin-audit', label: 'admin.audit', icon: IconHistory, adminOnly: true },
    ],
  },
]

/** The groups as a role sees them: admin-only entries left out. */
export function menuFor(role: string | undefined): MenuGroup[] {
  return menuGroups.map((group) => ({
    ...group,
    entries: group.entries.filter((entry) => !entry.adminOnly || role === 'admin'),
  }))
}

/**
 * The first keyed group with an entry whose address is the path or a prefix of
 * it followed by "/"; null when none.
 */
export function groupOfPath(groups: MenuGroup[], path: string, addressOf: (route: string) => string): string | null {
  for (const group of groups) {
    if (!group.key) continue
    for (const entry of group.entries) {
      const address = addressOf(entry.route)
      if (path === address || path.startsWith(address + '/')) return group.key
    }
  }
  return null
}

const OPEN_KEY = 'dv_nav_open'

/** The open group's key; `services` when none was stored, empty when all are closed. */
export function storedOpenGroup(): string {
  return readStored(OPEN_KEY) ?? 'services'
}

export function storeOpenGroup(key: string): void {
  writeStored(OPEN_KEY, key)
}

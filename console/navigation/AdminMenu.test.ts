import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import { i18n } from '@/i18n'
import { startSession } from '@/core/session'
import { Blank, resetCore, user } from '@/core/testing'
import { menuGroups } from './menu'
import AdminMenu from './AdminMenu.vue'

beforeEach(() => resetCore('en'))
afterEach(() => resetCore())

async function mountMenu(path: string) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/:lang/admin', name: 'admin', component: Blank },
      ...menuGroups
        .flatMap((group) => group.entries)
        .filter((entry) => entry.route !== 'admin')
        .map((entry) => ({ path: `/:lang/admin/${entry.route.replace('admin-', '')}`, name: entry.route, component: Blank })),
      { path: '/:lang/admin/fleet/:id', name: 'admin-fleet-request', component: Blank },
    ],
  })
  await router.push(path)
  await startSession({ access_token: 'A', user: user('U1', 'employee') })
  return mount(AdminMenu, { attachTo: document.body, global: { plugins: [router, i18n] } })
}

/** The visible entries' labels, and which one is marked as the current page. */
function visible(wrapper: VueWrapper) {
  const links = wrapper.findAll('a').filter((link) => link.isVisible())
  return {
    entries: links.map((link) => link.text()),
    current: links.filter((link) => link.attributes('aria-current') === 'page').map((link) => link.text()),
  }
}

describe('side menu', () => {
  it('shows home always and opens the stored group only; a heading toggles it and stores the choice', async () => {
    localStorage.setItem('dv_nav_open', 'money')
    const wrapper = await mountMenu('/en/admin')
    expect(visible(wrapper)).toEqual({ entries: ['Home', 'Payments'], current: ['Home'] })

    await wrapper.find('button[aria-controls=menu-money]').trigger('click')
    expect(visible(wrapper).entries).toEqual(['Home'])
    expect(localStorage.getItem('dv_nav_open')).toBe('')

    await wrapper.find('button[aria-controls=menu-people]').trigger('click')
    expect(visible(wrapper).entries).toEqual(['Home', 'Users'])
    expect(wrapper.find('button[aria-controls=menu-people]').attributes('aria-expanded')).toBe('true')
    expect(localStorage.getItem('dv_nav_open')).toBe('people')
    wrapper.unmount()
  })

  it.each([
    ['/en/admin/fleet/01HX', ['Home', 'Shipments', 'Bookings', 'Fleet', 'Procurement', 'Solutions'], []],
    ['/en/admin/fleet', ['Home', 'Shipments', 'Bookings', 'Fleet', 'Procurement', 'Solutions'], ['Fleet']],
  ])('opening %s opens its group although all were closed', async (path, entries, current) => {
    localStorage.setItem('dv_nav_open', '')
    const wrapper = await mountMenu(path)
    expect(visible(wrapper)).toEqual({ entries, current })
    expect(localStorage.getItem('dv_nav_open')).toBe('services')
    wrapper.unmount()
  })
})

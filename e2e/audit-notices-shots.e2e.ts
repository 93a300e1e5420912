// The audit log and the notifications in both languages and both themes:
// screenshots written to e2e/.out/audit/ and e2e/.out/notifications/ for
// people to look at, each with an accessibility scan finding nothing serious.
// The log holds an account created, suspended with a reason and approved
// again, so every column has something in it; the notifications mix read and
// unread ones.
import { API, demo } from './harness'
import { useAdminPage } from './frame-helpers'
import { api } from './orders-helpers'
import { shootScreens } from './shots'
import { createAccount, findAccount } from './users-helpers'

const bench = useAdminPage({
  beforeSignIn: async ({ page, token }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
    const account = await createAccount(token, 'shots-audit', 'e2e-Shots-Pass-3303')
    const path = `/users/${account.id}`
    await api(token, 'POST', `${path}/suspend`, { reason: 'الرخصة منتهية / Licence out of date' })
    await api(token, 'POST', `${path}/approve`, {})
    await api(token, 'PATCH', `/users/${(await findAccount(token, demo.company)).id}`, { organization_type: 'organization' })
    await fetch(`${API}/public/contact`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'Accept-Language': 'ar' },
      body: JSON.stringify({ name: 'سارة حامد', phone: '+249912000222', message: 'أرجو الاتصال بي بخصوص شاحنة.' }),
    })
  },
})

shootScreens('audit', bench, [{ name: 'log', path: () => '/admin/audit-log', ready: '.audit tbody tr' }])
shootScreens('notifications', bench, [
  {
    name: 'list',
    path: () => '/admin/notifications',
    ready: '.notice-card',
    // The pointer left over a card from the last shot would show that card hovered.
    show: (page) => page.mouse.move(0, 0),
  },
])

// Shared set-up of the solution screens' tests: the screens on their routes,
// the routes they link to, and sample records.
import { Blank, type Handler, mountRoutes } from '@/core/testing'
import SolutionDetail from './SolutionDetail.vue'
import SolutionForm from './SolutionForm.vue'
import SolutionList from './SolutionList.vue'

const routes = [
  { path: '/:lang/admin/solutions', name: 'admin-solutions', component: SolutionList },
  { path: '/:lang/admin/solutions/new', name: 'admin-solution-new', component: SolutionForm },
  { path: '/:lang/admin/solutions/:id', name: 'admin-solution', component: SolutionDetail },
  { path: '/:lang/admin/orders/new', name: 'admin-order-new', component: Blank },
  { path: '/:lang/admin/orders/:id', name: 'admin-order', component: Blank },
  { path: '/:lang/admin/quotes/new', name: 'admin-quote-new', component: Blank },
  { path: '/:lang/admin/quotes/:id', name: 'admin-quote', component: Blank },
  { path: '/:lang/solutions', name: 'solutions', component: SolutionList },
  { path: '/:lang/solutions/new', name: 'solution-new', component: SolutionForm },
  { path: '/:lang/solutions/:id', name: 'solution', component: SolutionDetail },
  { path: '/:lang/orders/:id', name: 'order', component: Blank },
]

/** The solution screens at the address, for a user of the role. */
export function mountSolutions(address: string, handler: Handler, role = 'admin') {
  return mountRoutes(routes, address, handler, role)
}

export function solutionRow(extra: object = {}) {
  return {
    id: 'S1',
    number: 5001,
    status: 'offered',
    offer_amount: '1500.50',
    currency: 'SDG',
    description: 'Cement, 40 bags\nSteel bars, 2 tonnes',
    organization: { name: 'Nile Traders' },
    city_ar: 'بحري',
    city_en: 'Bahri',
    created_at: '2026-12-14T08:00:00Z',
    ...extra,
  }
}

export function solution(extra: object = {}) {
  return {
    ...solutionRow(),
    needed_by: '2026-12-30',
    organization: { name: 'Nile Traders', phone: '+249911111111' },
    attachment_file_id: null,
    offer_note: 'Delivery included',
    actions: [],
    charge: null,
    delivery_orders: [],
    quote_requests: [],
    history: [
      { at: '2026-12-14T08:00:00Z', status: 'submitted' },
      { at: '2026-12-14T09:00:00Z', status: 'pricing' },
      { at: '2026-12-14T10:30:00Z', status: 'offered' },
    ],
    ...extra,
  }
}

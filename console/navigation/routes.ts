// The route table: the admin area (staff console), the plain area (sign-in,
// account and the screens shared with customers and the public) and the
// catch-all. Screens, and the staff frame, are loaded on first use.
import type { RouteRecordRaw } from 'vue-router'
import { staffRoles } from '@/model/roles'
import type { AccessRule } from './access'
import { storedLanguage } from './locale'
import { lazyChunk } from '@/core/app/chunks'
import Plain from './Plain.vue'

const AdminLayout = lazyChunk(() => import('./AdminLayout.vue'))

const Dashboard = lazyChunk(() => import('@/screens/dashboard/Dashboard.vue'))
const OrderList = lazyChunk(() => import('@/screens/orders/OrderList.vue'))
const OrderForm = lazyChunk(() => import('@/screens/orders/OrderForm.vue'))
const OrderDetail = lazyChunk(() => import('@/screens/orders/OrderDetail.vue'))
const Available = lazyChunk(() => import('@/screens/orders/Available.vue'))
const RentalList = lazyChunk(() => import('@/screens/rentals/RentalList.vue'))
const RentalDetail = lazyChunk(() => import('@/screens/rentals/RentalDetail.vue'))
const Browse = lazyChunk(() => import('@/screens/rentals/Browse.vue'))
const Detail = lazyChunk(() => import('@/screens/rentals/Detail.vue'))
const VehicleList = lazyChunk(() => import('@/screens/vehicles/VehicleList.vue'))
const VehicleForm = lazyChunk(() => import('@/screens/vehicles/VehicleForm.vue'))
const FleetList = lazyChunk(() => import('@/screens/fleet/FleetList.vue'))
const FleetForm = lazyChunk(() => import('@/screens/fleet/FleetForm.vue'))
const FleetDetail = lazyChunk(() => import('@/screens/fleet/FleetDetail.vue'))
const QuoteList = lazyChunk(() => import('@/screens/procurement/QuoteList.vue'))
const QuoteForm = lazyChunk(() => import('@/screens/procurement/QuoteForm.vue'))
const QuoteDetail = lazyChunk(() => import('@/screens/procurement/QuoteDetail.vue'))
const Suppliers = lazyChunk(() => import('@/screens/procurement/Suppliers.vue'))
const Supplier = lazyChunk(() => import('@/screens/procurement/Supplier.vue'))
const Catalog = lazyChunk(() => import('@/screens/procurement/Catalog.vue'))
const SolutionList = lazyChunk(() => import('@/screens/solutions/SolutionList.vue'))
const SolutionForm = lazyChunk(() => import('@/screens/solutions/SolutionForm.vue'))
const SolutionDetail = lazyChunk(() => import('@/screens/solutions/SolutionDetail.vue'))
const Notifications = lazyChunk(() => import('@/screens/notifications/Notifications.vue'))
const Reports = lazyChunk(() => import('@/screens/reports/Reports.vue'))
const Audit = lazyChunk(() => import('@/screens/reports/Audit.vue'))
const Earnings = lazyChunk(() => import('@/screens/payments/Earnings.vue'))
const Payments = lazyChunk(() => import('@/screens/payments/Payments.vue'))
const MyPayments = lazyChunk(() => import('@/screens/payments/MyPayments.vue'))
const Users = lazyChunk(() => import('@/screens/users/Users.vue'))
const Content = lazyChunk(() => import('@/screens/content/Content.vue'))
const Settings = lazyChunk(() => import('@/screens/content/Settings.vue'))
const Requests = lazyChunk(() => import('@/screens/account/Requests.vue'))
const Login = lazyChunk(() => import('@/screens/account/Login.vue'))
const Register = lazyChunk(() => import('@/screens/account/Register.vue'))
const Forgot = lazyChunk(() => import('@/screens/account/Forgot.vue'))
const Reset = lazyChunk(() => import('@/screens/account/Reset.vue'))
const VerifyEmail = lazyChunk(() => import('@/screens/account/VerifyEmail.vue'))
const Account = lazyChunk(() => import('@/screens/account/Account.vue'))
const Services = lazyChunk(() => import('@/screens/public/Services.vue'))
const Service = lazyChunk(() => import('@/screens/public/Service.vue'))
const Join = lazyChunk(() => import('@/screens/public/Join.vue'))
const About = lazyChunk(() => import('@/screens/public/About.vue'))
const Contact = lazyChunk(() => import('@/screens/public/Contact.vue'))
const Help = lazyChunk(() => import('@/screens/public/Help.vue'))
const Legal = lazyChunk(() => import('@/screens/public/Legal.vue'))

const staff: AccessRule = staffRoles
const admin: AccessRule = ['admin']
const owners: AccessRule = ['organization', 'vehicle_partner']
const organization: AccessRule = ['organization']
const buyersAndSuppliers: AccessRule = ['organization', 'supplier']
const orderParties: AccessRule = ['organization', 'driver']

const adminArea: RouteRecordRaw[] = [
  { path: '', name: 'admin', component: Dashboard },
  { path: 'orders', name: 'admin-orders', component: OrderList },
  { path: 'orders/new', name: 'admin-order-new', component: OrderForm },
  { path: 'orders/:id', name: 'admin-order', component: OrderDetail },
  { path: 'rentals', name: 'admin-rentals', component: RentalList },
  { path: 'rentals/:id', name: 'admin-rental', component: RentalDetail },
  { path: 'vehicles', name: 'admin-vehicles', component: VehicleList },
  { path: 'vehicles/new', name: 'admin-vehicle-new', component: VehicleForm },
  { path: 'vehicles/:id', name: 'admin-vehicle', component: VehicleForm },
  { path: 'fleet', name: 'admin-fleet', component: FleetList },
  { path: 'fleet/new', name: 'admin-fleet-new', component: FleetForm },
  { path: 'fleet/:id', name: 'admin-fleet-request', component: FleetDetail },
  { path: 'quotes', name: 'admin-quotes', component: QuoteList },
  { path: 'quotes/new', name: 'admin-quote-new', component: QuoteForm },
  { path: 'quotes/:id', name: 'admin-quote', component: QuoteDetail },
  { path: 'catalogs', name: 'admin-catalogs', component: Suppliers, props: { admin: true } },
  { path: 'catalogs/:id', name: 'admin-catalog', component: Catalog },
  { path: 'solutions', name: 'admin-solutions', component: SolutionList },
  { path: 'solutions/new', name: 'admin-solution-new', component: SolutionForm },
  { path: 'solutions/:id', name: 'admin-solution', component: SolutionDetail },
  { path: 'notifications', name: 'admin-notifications', component: Notifications },
  { path: 'reports', name: 'admin-reports', component: Reports },
  { path: 'earnings', name: 'admin-earnings', component: Earnings, meta: { access: admin } },
  { path: 'payments', name: 'admin-payments', component: Payments },
  { path: 'users', name: 'admin-users', component: Users },
  { path: 'content', name: 'admin-content', component: Content },
  { path: 'settings', name: 'admin-settings', component: Settings, meta: { access: admin } },
  { path: 'audit-log', name: 'admin-audit', component: Audit, meta: { access: admin } },
]

const plainArea: RouteRecordRaw[] = [
  { path: 'vehicles', name: 'vehicles', component: Browse },
  { path: 'vehicles/:id', name: 'vehicle', component: Detail },
  { path: 'my-vehicles', name: 'my-vehicles', component: VehicleList, meta: { access: owners } },
  { path: 'my-vehicles/new', name: 'my-vehicle-new', component: VehicleForm, meta: { access: owners } },
  { path: 'my-vehicles/:id', name: 'my-vehicle', component: VehicleForm, meta: { access: owners } },
  { path: 'bookings', name: 'bookings', component: RentalList, meta: { access: owners } },
  { path: 'bookings/:id', name: 'booking', component: RentalDetail, meta: { access: owners } },
  { path: 'fleet', name: 'fleet', component: FleetList, meta: { access: organization } },
  { path: 'fleet/new', name: 'fleet-new', component: FleetForm, meta: { access: organization } },
  { path: 'fleet/:id', name: 'fleet-request', component: FleetDetail, meta: { access: organization } },
  { path: 'quotes', name: 'quotes', component: QuoteList, meta: { access: buyersAndSuppliers } },
  { path: 'quotes/new', name: 'quote-new', component: QuoteForm, meta: { access: organization } },
  { path: 'quotes/:id', name: 'quote', component: QuoteDetail, meta: { access: buyersAndSuppliers } },
  { path: 'my-catalog', name: 'my-catalog', component: Catalog, meta: { access: ['supplier'] } },
  { path: 'suppliers', name: 'suppliers', component: Suppliers },
  { path: 'suppliers/:id', name: 'supplier', component: Supplier },
  { path: 'solutions', name: 'solutions', component: SolutionList, meta: { access: organization } },
  { path: 'solutions/new', name: 'solution-new', component: SolutionForm, meta: { access: organization } },
  { path: 'solutions/:id', name: 'solution', component: SolutionDetail, meta: { access: organization } },
  { path: 'requests', name: 'requests', component: Requests, meta: { access: organization } },
  { path: 'payments', name: 'payments', component: MyPayments, meta: { access: organization } },
  { path: 'notifications', name: 'notifications', component: Notifications, meta: { access: 'signed-in' } },
  { path: 'estimate', name: 'estimate', component: OrderForm, props: { estimate: true } },
  { path: 'start', redirect: (to) => ({ name: 'order-new', params: to.params, query: to.query }) },
  { path: 'orders', name: 'orders', component: OrderList, meta: { access: orderParties } },
  {
    path: 'orders/new',
    name: 'order-new',
    component: OrderForm,
    meta: { access: ['organization', ...staffRoles] },
  },
  { path: 'orders/:id', name: 'order', component: OrderDetail, meta: { access: orderParties } },
  { path: 'available', name: 'available', component: Available, meta: { access: ['driver'] } },
  {
    path: 'earnings',
    name: 'earnings',
    component: Earnings,
    meta: { access: ['driver', 'organization', 'vehicle_partner'] },
  },
  { path: '', name: 'home', redirect: (to) => ({ name: 'admin', params: to.params }) },
  { path: 'services', name: 'services', component: Services },
  { path: 'services/:slug', name: 'service', component: Service },
  { path: 'join', name: 'join', component: Join },
  { path: 'about', name: 'about', component: About },
  { path: 'contact', name: 'contact', component: Contact },
  { path: 'help', name: 'help', component: Help },
  { path: ':slug(privacy|terms|delete-account)', name: 'legal', component: Legal },
  { path: 'login', name: 'login', component: Login },
  {
    path: 'register/:kind(company|organization|driver|vehicle-partner|supplier)?',
    name: 'register',
    component: Register,
  },
  { path: 'forgot-password', name: 'forgot', component: Forgot },
  { path: 'reset-password', name: 'reset', component: Reset },
  { path: 'verify-email', name: 'verify-email', component: VerifyEmail },
  { path: 'account', name: 'account', component: Account, meta: { access: 'signed-in' } },
]

export const routes: RouteRecordRaw[] = [
  { path: '/:lang(ar|en)/admin', component: AdminLayout, meta: { access: staff }, children: adminArea },
  { path: '/:lang(ar|en)', component: Plain, children: plainArea },
  // Any other address goes to the dashboard in the last language used.
  { path: '/:rest(.*)*', redirect: () => `/${storedLanguage()}/admin` },
]

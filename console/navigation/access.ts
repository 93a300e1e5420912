// Access rules carried by route records as data.
import type { Role } from '@/model/lists'

/** A list of roles, or any signed-in user in any state. */
export type AccessRule = readonly Role[] | 'signed-in'

declare module 'vue-router' {
  interface RouteMeta {
    access?: AccessRule
  }
}

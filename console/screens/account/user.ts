// Reloading the current user from the server.
import { replaceCurrentUser, type User } from '@/core/session'
import { apiRequest } from '@/core/transport'

/** GET /me, whose answer becomes the current user. */
export async function reloadUser(): Promise<void> {
  replaceCurrentUser(await apiRequest<User>('GET', '/me'))
}

// Replacing the current user by the server's newer record of the same person.
import { currentUser, type User } from '@/core/session'
import { apiRequest } from '@/core/transport'

export function adoptUser(user: User): void {
  currentUser.value = user
}

/** GET /me, whose answer becomes the current user. */
export async function reloadUser(): Promise<void> {
  adoptUser(await apiRequest<User>('GET', '/me'))
}

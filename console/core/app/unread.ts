// The unread notification count shared by the bell, the notifications screen
// and the desktop notification poller.
import { shallowRef } from 'vue'
import { currentUser } from '../session'
import { ApiError, apiRequest, type Paged } from '../transport'

export const unreadCount = shallowRef(0)

/** Asks the server for the count; a failure keeps the last value. */
export async function refreshUnreadCount(): Promise<void> {
  if (!currentUser.value) return
  try {
    const answer = await apiRequest<Paged<unknown>>('GET', '/notifications?per_page=1')
    if (typeof answer.unread === 'number') unreadCount.value = answer.unread
  } catch (error) {
    if (!(error instanceof ApiError)) throw error
  }
}

/** The badge's text: nothing for 0, "99+" above 99. */
export function badgeText(count: number): string {
  if (count <= 0) return ''
  return count > 99 ? '99+' : String(count)
}

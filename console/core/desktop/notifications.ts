// System notifications for staff notifications that arrive while the program runs.
import { watch } from 'vue'
import { isStaff } from '@/model/roles'
import { currentUser } from '../session'
import { ApiError, apiRequest, type Paged } from '../transport'
import { unreadCount } from '../app/unread'
import type { Host } from './bridge'

export const pollInterval = 60_000
const notificationTitle = 'Dunvelo'

interface NotificationRow {
  id: number
  text: string
  read: boolean
}

async function askPermission(host: Host): Promise<void> {
  const state = typeof Notification === 'undefined' ? 'default' : Notification.permission
  const permitted =
    state === 'granted' ||
    (state === 'default' && (await host.invoke('notification_permission_granted').catch(() => false)) === true)
  // The answer is not examined: showing is attempted either way.
  if (!permitted) await host.invoke('notification_request_permission').catch(() => undefined)
}

/**
 * Polls while a staff user is signed in and raises a system notification for
 * every unread notification newer than the last one seen. What exists when a
 * user signs in is never announced. Returns a stop function.
 */
export function startNotificationPoller(host: Host): () => void {
  // Highest id seen for the current user; null until that user's first poll.
  let lastSeen: number | null = null
  // Answers that arrive after the user changed belong to the previous user.
  let generation = 0
  let timer: ReturnType<typeof setInterval> | undefined

  async function poll(): Promise<void> {
    const user = currentUser.value
    if (!user || !isStaff(user)) return
    const asked = generation
    let answer: Paged<NotificationRow>
    try {
      answer = await apiRequest<Paged<NotificationRow>>('GET', '/notifications?per_page=20')
    } catch (error) {
      if (error instanceof ApiError) return
      throw error
    }
    if (asked !== generation || !Array.isArray(answer?.data)) return
    if (typeof answer.unread === 'number') unreadCount.value = answer.unread

    // Read after the answer arrived, so overlapping polls never announce one id twice.
    const previous = lastSeen
    lastSeen = Math.max(previous ?? 0, ...answer.data.map((row) => row.id))
    if (previous === null) return
    // The list comes newest first; announce oldest first.
    for (const row of [...answer.data].reverse()) {
      if (row.id > previous && !row.read) {
        host
          .invoke('notification_show', { options: { title: notificationTitle, body: row.text } })
          .catch(() => undefined)
      }
    }
  }

  function stopTimer() {
    clearInterval(timer)
    timer = undefined
  }

  const stopWatching = watch(
    () => currentUser.value?.id ?? null,
    async () => {
      generation++
      lastSeen = null
      stopTimer()
      const user = currentUser.value
      if (!user || !isStaff(user)) return
      timer = setInterval(() => void poll(), pollInterval)
      await askPermission(host)
      await poll()
    },
    { immediate: true },
  )

  return () => {
    stopWatching()
    stopTimer()
  }
}

// The console's idle time-out: activity is recorded in the shared store (so
// other windows count), checked every 5 s against the limit from the server.
import { shallowRef, type ShallowRef } from 'vue'
import { ApiError, apiRequest } from '@/core/transport'
import { DEFAULT_IDLE_MS, lastActivity, recordActivity, storeIdleLimit } from '@/core/app/activity'

export const WARNING_LEAD_MS = 60_000
export const CHECK_INTERVAL_MS = 5_000
// Scrolling fires every frame: one store write a second is plenty for a
// limit counted in minutes.
const RECORD_EVERY_MS = 1_000
const activityEvents = ['pointerdown', 'keydown', 'scroll'] as const

export interface IdleWatch {
  /** True while the warning dialog is to be shown. */
  warning: ShallowRef<boolean>
  /** The warning's button: hide it and count as activity. */
  stay(): void
  stop(): void
}

/** Starts watching; `expire` runs once when the limit is reached. */
export function startIdleWatch(expire: () => unknown): IdleWatch {
  const warning = shallowRef(false)
  let limit = DEFAULT_IDLE_MS
  let stopped = false
  let recordedAt = 0

  const record = () => {
    recordedAt = Date.now()
    recordActivity(recordedAt)
  }
  const onActivity = () => {
    if (!warning.value && Date.now() - recordedAt >= RECORD_EVERY_MS) record()
  }
  // Capture phase, passive: seen before any screen handles it, never blocked.
  const options: AddEventListenerOptions = { capture: true, passive: true }

  const check = () => {
    const elapsed = Date.now() - lastActivity()
    if (elapsed >= limit) {
      stop()
      void expire()
    } else {
      warning.value = elapsed >= limit - WARNING_LEAD_MS
    }
  }

  const timer = setInterval(check, CHECK_INTERVAL_MS)

  function stop() {
    if (stopped) return
    stopped = true
    clearInterval(timer)
    for (const name of activityEvents) window.removeEventListener(name, onActivity, options)
    warning.value = false
  }

  record()
  for (const name of activityEvents) window.addEventListener(name, onActivity, options)
  // Stored once known, even when the layout is gone by then: the next program
  // start compares against it, so a default written early could outlive a
  // shorter limit of the server.
  apiRequest<{ idle_minutes?: unknown }>('GET', '/settings/session')
    .then(
      (settings) => {
        if (typeof settings?.idle_minutes === 'number' && settings.idle_minutes > 0) limit = settings.idle_minutes * 60_000
      },
      (error: unknown) => {
        // Without an answer the default applies.
        if (!(error instanceof ApiError)) throw error
      },
    )
    .finally(() => storeIdleLimit(limit))

  return {
    warning,
    stay() {
      warning.value = false
      record()
    },
    stop,
  }
}

// While no request gets an answer, asks the server every 10 seconds; the
// first answer clears the offline flag (the transport reports it).
import { watch } from 'vue'
import { apiRequest } from '../transport'
import { offline } from '../app/status'

export const probeInterval = 10_000

/** Runs for the life of the program; the timer exists only while offline. Returns a stop function. */
export function startOfflineProbe(): () => void {
  let timer: ReturnType<typeof setInterval> | undefined
  const stopWatching = watch(
    offline,
    (isOffline) => {
      clearInterval(timer)
      timer = isOffline
        ? setInterval(() => void apiRequest('GET', '/app-version').catch(() => undefined), probeInterval)
        : undefined
    },
    { immediate: true },
  )
  return () => {
    stopWatching()
    clearInterval(timer)
  }
}

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { hooks } from '../hooks'
import { offline } from '../app/status'
import { answer, fakeServer, resetCore, type SentRequest } from '../testing'
import { probeInterval, startOfflineProbe } from './probe'

let reachable: boolean
let sent: SentRequest[]
let stop: () => void

async function settle() {
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0))
}

beforeEach(() => {
  resetCore()
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] })
  hooks.online = (ok) => {
    offline.value = !ok
  }
  offline.value = false
  reachable = false
  sent = fakeServer(() => (reachable ? answer(200, { data: { windows: '1.0.0' } }) : 'offline'))
  stop = startOfflineProbe()
})
afterEach(() => {
  stop()
  offline.value = false
  vi.useRealTimers()
  resetCore()
})

describe('offline probe', () => {
  it('keeps no timer and sends nothing while online', async () => {
    await settle()
    expect(vi.getTimerCount()).toBe(0)
    vi.advanceTimersByTime(3 * probeInterval)
    expect(sent).toEqual([])
  })

  it('asks every 10 seconds while offline and stops once the server answers', async () => {
    offline.value = true
    await settle()
    vi.advanceTimersByTime(probeInterval)
    await settle()
    vi.advanceTimersByTime(probeInterval)
    await settle()
    expect(sent.map((request) => request.path)).toEqual(['/app-version', '/app-version'])
    expect(offline.value).toBe(true)

    reachable = true
    vi.advanceTimersByTime(probeInterval)
    await settle()
    expect(offline.value).toBe(false)
    expect(vi.getTimerCount()).toBe(0)
    vi.advanceTimersByTime(3 * probeInterval)
    expect(sent).toHaveLength(3)
  })
})

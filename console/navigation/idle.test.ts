import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { answer, fakeServer, resetCore } from '@/core/testing'
import { startIdleWatch, type IdleWatch } from './idle'

let watch: IdleWatch | undefined
const expire = vi.fn()

beforeEach(() => {
  resetCore()
  expire.mockReset()
  vi.useFakeTimers({ now: new Date('2026-03-01T08:00:00Z') })
})
afterEach(() => {
  watch?.stop()
  vi.useRealTimers()
  resetCore()
})

/** Starts the watch against a server whose idle limit is `minutes` (or that cannot be reached). */
async function start(minutes: number | 'offline') {
  fakeServer(() => (minutes === 'offline' ? 'offline' : answer(200, { data: { idle_minutes: minutes } })))
  watch = startIdleWatch(expire)
  await vi.advanceTimersByTimeAsync(0)
  return watch
}

/** Seconds after the start at which the warning first shows and the sign-out runs. */
async function timeline(w: IdleWatch, until: number) {
  let warnedAt: number | null = null
  let expiredAt: number | null = null
  for (let second = 1; second <= until; second++) {
    await vi.advanceTimersByTimeAsync(1_000)
    if (w.warning.value && warnedAt === null) warnedAt = second
    if (expire.mock.calls.length && expiredAt === null) expiredAt = second
  }
  return { warnedAt, expiredAt }
}

describe('idle time-out', () => {
  it('with 5 minutes: warns from 240 s and signs out by 305 s, once', async () => {
    const w = await start(5)
    expect(localStorage.getItem('dv_idle_ms')).toBe('300000')
    const { warnedAt, expiredAt } = await timeline(w, 320)
    expect(warnedAt).toBeGreaterThanOrEqual(240)
    expect(warnedAt).toBeLessThanOrEqual(245)
    expect(expiredAt).toBeGreaterThanOrEqual(300)
    expect(expiredAt).toBeLessThanOrEqual(305)
    expect(expire).toHaveBeenCalledTimes(1)
  })

  it('keeps 15 minutes and stores it when the settings cannot be read', async () => {
    const w = await start('offline')
    expect(localStorage.getItem('dv_idle_ms')).toBe('900000')
    const { warnedAt, expiredAt } = await timeline(w, 905)
    expect(warnedAt).toBeGreaterThanOrEqual(840)
    expect(expiredAt).toBeGreaterThanOrEqual(900)
  })

  it('a layout removed before the settings answer leaves the stored limit until the answer, then stores it', async () => {
    localStorage.setItem('dv_idle_ms', '300000')
    let reply: (settings: Response) => void = () => undefined
    fakeServer(() => new Promise((resolve) => (reply = resolve)))
    watch = startIdleWatch(expire)
    await vi.advanceTimersByTimeAsync(0)
    watch.stop()
    expect(localStorage.getItem('dv_idle_ms')).toBe('300000')
    reply(answer(200, { data: { idle_minutes: 5 } }))
    await vi.advanceTimersByTimeAsync(0)
    expect(localStorage.getItem('dv_idle_ms')).toBe('300000')
  })

  it('activity resets the clock, but not while the warning shows; only "stay" hides it', async () => {
    const w = await start(5)
    await vi.advanceTimersByTimeAsync(200_000)
    window.dispatchEvent(new KeyboardEvent('keydown'))
    await vi.advanceTimersByTimeAsync(200_000)
    expect(w.warning.value).toBe(false)

    await vi.advanceTimersByTimeAsync(45_000)
    expect(w.warning.value).toBe(true)
    window.dispatchEvent(new PointerEvent('pointerdown'))
    window.dispatchEvent(new Event('scroll'))
    await vi.advanceTimersByTimeAsync(5_000)
    expect(w.warning.value).toBe(true)

    w.stay()
    expect(w.warning.value).toBe(false)
    await vi.advanceTimersByTimeAsync(200_000)
    expect(w.warning.value).toBe(false)
    expect(expire).not.toHaveBeenCalled()
  })

  it('counts activity recorded by another window through the shared store', async () => {
    await start(5)
    await vi.advanceTimersByTimeAsync(280_000)
    localStorage.setItem('dv_last_activity', String(Date.now()))
    await vi.advanceTimersByTimeAsync(100_000)
    expect(expire).not.toHaveBeenCalled()
  })

  it('stops checking and listening when stopped', async () => {
    const w = await start(5)
    w.stop()
    const before = localStorage.getItem('dv_last_activity')
    await vi.advanceTimersByTimeAsync(10_000)
    window.dispatchEvent(new KeyboardEvent('keydown'))
    expect(localStorage.getItem('dv_last_activity')).toBe(before)
    await vi.advanceTimersByTimeAsync(400_000)
    expect(expire).not.toHaveBeenCalled()
  })
})

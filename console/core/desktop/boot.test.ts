// The set-up inside the application's start: it runs to its end before the
// router's first navigation, whose session renewal reads the stored token.
import { afterEach, expect, it } from 'vitest'
import { boot } from '../app/boot'
import { answer, fakeServer, resetCore } from '../testing'
import { deferred, fakeBridge } from './fakeHost'
import { setUpDesktop } from './setup'

afterEach(() => resetCore())

it('the renewal of the first navigation comes after the idle check and carries the client headers', async () => {
  const now = Date.now()
  localStorage.setItem('dv_session', '1')
  localStorage.setItem('dv_last_activity', String(now - 16 * 60_000))
  document.body.innerHTML = '<div id="app"></div>'

  const events: string[] = []
  let token: string | null = 'R1'
  const version = deferred<string>()
  const record = (name: string, result: () => unknown) => () => {
    events.push(name)
    return result()
  }
  const bridge = fakeBridge({
    app_version: record('app_version', () => version.promise),
    token_clear: record('token_clear', () => (token = null)),
    token_read: record('token_read', () => token),
    update_check: () => null,
  })
  const sent = fakeServer((request) => {
    events.push(`${request.method} ${request.path}`)
    return request.path === '/auth/refresh' ? answer(401, { error: { code: 'UNAUTHENTICATED' } }) : answer(200, { data: {} })
  })

  const started = boot({ desktopSetUp: () => setUpDesktop(bridge) })
  await new Promise((resolve) => setTimeout(resolve, 20))
  expect(events).toEqual(['app_version'])

  version.resolve('1.0.0')
  await started
  const refresh = sent.find((request) => request.path === '/auth/refresh')!
  expect(events.indexOf('token_clear')).toBeLessThan(events.indexOf('POST /auth/refresh'))
  expect(refresh.body).toEqual({ refresh_token: '' })
  expect(refresh.headers.get('X-App-Version')).toBe('1.0.0')
  expect(document.querySelector('#app')!.children.length).toBeGreaterThan(0)
})

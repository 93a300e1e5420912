import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { hooks } from '../hooks'
import { answer, calls, fakeServer, resetCore } from '../testing'
import { checkVersion, isOlderVersion } from './version'

beforeEach(() => resetCore())
afterEach(() => resetCore())

describe('version order', () => {
  it.each([
    ['1.0.0', '1.0.1', true],
    ['1.0.0', '1.0.0', false],
    ['1.0.0', '0', false],
    ['1.9.0', '1.10.0', true],
    ['1.10.0', '1.9.0', false],
    ['2.0.0', '10.0.0', true],
    ['1.0.0', '1.0', false],
    ['1.0', '1.0.0', true],
  ])('%s before %s: %s', (installed, lowest, expected) => {
    expect(isOlderVersion(installed, lowest)).toBe(expected)
  })
})

describe('version gate', () => {
  it.each([
    ['a higher lowest version', { data: { windows: '1.0.1' } }, true],
    ['the same version', { data: { windows: '1.0.0' } }, false],
    ['no member for this client', { data: { android: '9.0.0' } }, false],
  ])('%s', async (_case, body, outdated) => {
    hooks.outdated = vi.fn()
    const sent = fakeServer(() => answer(200, body))
    await checkVersion('1.0.0')
    expect(calls(sent)).toEqual(['GET /app-version'])
    expect(hooks.outdated).toHaveBeenCalledTimes(outdated ? 1 : 0)
  })

  it.each([
    ['no connection', () => 'offline' as const],
    ['a server error', () => answer(500, { error: { code: 'SERVER', message: 'x' } })],
  ])('%s changes nothing', async (_case, handler) => {
    hooks.outdated = vi.fn()
    fakeServer(handler)
    await expect(checkVersion('1.0.0')).resolves.toBeUndefined()
    expect(hooks.outdated).not.toHaveBeenCalled()
  })
})

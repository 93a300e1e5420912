import { describe, expect, it } from 'vitest'
import { connectHost, HostError } from './bridge'
import { hostTokens } from './tokens'
import { fakeBridge } from './fakeHost'

describe('token hooks over the host', () => {
  it.each([
    ['a stored token', () => 'R1', 'R1'],
    ['nothing stored', () => null, null],
    ['a store that cannot be read', () => Promise.reject('store unreachable'), null],
  ])('read with %s gives %j', async (_case, handler, expected) => {
    const tokens = hostTokens(connectHost(fakeBridge({ token_read: handler })))
    await expect(tokens.read()).resolves.toBe(expected)
  })

  it('write passes the value and fails with the host text as a HostError', async () => {
    const bridge = fakeBridge({ token_write: () => Promise.reject('Credential too large') })
    const tokens = hostTokens(connectHost(bridge))
    const failure = tokens.write('R2')
    await expect(failure).rejects.toBeInstanceOf(HostError)
    await expect(failure).rejects.toThrow('Credential too large')
    expect(bridge.calls).toEqual([{ command: 'token_write', args: { value: 'R2' } }])
  })

  it('clear completes even when the host fails', async () => {
    const bridge = fakeBridge({ token_clear: () => Promise.reject('access denied') })
    await expect(hostTokens(connectHost(bridge)).clear()).resolves.toBeUndefined()
    expect(bridge.commands()).toEqual(['token_clear'])
  })
})

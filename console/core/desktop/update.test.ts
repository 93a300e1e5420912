import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { updateAction } from '../app/status'
import { connectHost } from './bridge'
import { deferred, fakeBridge } from './fakeHost'
import { runUpdateFlow } from './update'

const found = { rid: 7, currentVersion: '1.0.0', version: '1.0.1', rawJson: {} }

beforeEach(() => {
  updateAction.value = null
})
afterEach(() => {
  updateAction.value = null
})

function updateHost(overrides: Parameters<typeof fakeBridge>[0] = {}) {
  return fakeBridge({
    update_check: () => found,
    update_download: () => 9,
    update_install: () => null,
    restart_app: () => null,
    resource_close: () => null,
    ...overrides,
  })
}

describe('update flow', () => {
  it.each([
    ['no update', () => null],
    ['a failed check', () => Promise.reject('Could not fetch a valid release JSON from the remote')],
  ])('%s: nothing downloaded, no banner', async (_case, check) => {
    const bridge = updateHost({ update_check: check })
    await runUpdateFlow(connectHost(bridge))
    expect(bridge.commands()).toEqual(['update_check'])
    expect(updateAction.value).toBeNull()
  })

  it('downloads over a channel, releases the channel, and offers install then restart', async () => {
    const bridge = updateHost()
    await runUpdateFlow(connectHost(bridge))
    const download = bridge.calls.find((call) => call.command === 'update_download')!
    expect(download.args).toEqual({ onEvent: expect.any(Number), rid: 7 })
    expect(bridge.callbacks.size).toBe(0)
    expect(bridge.commands()).toEqual(['update_check', 'update_download'])

    await updateAction.value!()
    expect(bridge.calls.slice(2)).toEqual([
      { command: 'update_install', args: { updateRid: 7, bytesRid: 9 } },
      { command: 'restart_app', args: {} },
    ])
  })

  it('a failed download shows no banner and lets the host release the update', async () => {
    const bridge = updateHost({ update_download: () => Promise.reject('Download request failed with status: 404') })
    await runUpdateFlow(connectHost(bridge))
    expect(updateAction.value).toBeNull()
    expect(bridge.callbacks.size).toBe(0)
    expect(bridge.calls.at(-1)).toEqual({ command: 'resource_close', args: { rid: 7 } })
  })

  it('a failed install keeps the banner and can be tried again; no restart without an install', async () => {
    let attempts = 0
    const bridge = updateHost({
      update_install: () => (++attempts === 1 ? Promise.reject('a sharing violation occurred') : null),
    })
    await runUpdateFlow(connectHost(bridge))
    await expect(updateAction.value!()).resolves.toBeUndefined()
    expect(bridge.commands()).not.toContain('restart_app')
    expect(updateAction.value).not.toBeNull()

    await updateAction.value!()
    expect(bridge.commands().slice(-2)).toEqual(['update_install', 'restart_app'])
  })

  it('a second press while installing starts no second install', async () => {
    const install = deferred()
    const bridge = updateHost({ update_install: () => install.promise })
    await runUpdateFlow(connectHost(bridge))
    const first = updateAction.value!()
    const second = updateAction.value!()
    install.resolve(null)
    await Promise.all([first, second])
    expect(bridge.commands().filter((command) => command === 'update_install')).toHaveLength(1)
  })
})

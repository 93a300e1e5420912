// The desktop set-up, awaited at start before the router is attached: inside
// the host it makes the client core use the host; elsewhere it does nothing.
import { hooks } from '../hooks'
import { connectHost, findHostBridge, HostError, type HostBridge } from './bridge'
import { hostTokens } from './tokens'
import { idleTooLong } from '../app/activity'
import { interceptLinks } from './links'
import { checkVersion } from './version'
import { startNotificationPoller } from './notifications'
import { runUpdateFlow } from './update'

export async function setUpDesktop(bridge: HostBridge | null = findHostBridge()): Promise<void> {
  if (!bridge) return
  const host = connectHost(bridge)

  const version = await host.invoke<unknown>('app_version')
  if (typeof version !== 'string') throw new HostError('app_version gave no version text')
  hooks.headers = { ...hooks.headers, 'X-Client': 'windows', 'X-App-Version': version }

  const tokens = hostTokens(host)
  hooks.tokens = tokens
  // Before anything reads the token: a program closed longer than the idle limit starts signed out.
  if (idleTooLong()) await tokens.clear()

  hooks.openUrl = async (url) => {
    await host.invoke('open_url', { url })
  }
  hooks.saveFile = async (name, content) => {
    await host.invoke('save_file', { name, bytes: Array.from(content) })
  }
  interceptLinks(host)

  // None of these delays the first screen.
  void checkVersion(version)
  startNotificationPoller(host)
  void runUpdateFlow(host)
}

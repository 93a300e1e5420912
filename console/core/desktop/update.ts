// The update found at start: downloaded in the background, then offered by
// the status banner, which installs it and restarts on the user's press.
import { updateAction } from '../app/status'
import type { Host } from './bridge'

interface FoundUpdate {
  rid: number
  version: string
}

/** Checks once; a found update is downloaded and its install set as the update action. */
export async function runUpdateFlow(host: Host): Promise<void> {
  const found = await host.invoke<FoundUpdate | null>('update_check').catch(() => null)
  if (typeof found?.rid !== 'number') return

  // The host streams download progress on a channel; nothing of it is shown.
  const progress = host.channel(() => undefined)
  let bytesRid: number
  try {
    bytesRid = await host.invoke<number>('update_download', { onEvent: progress.id, rid: found.rid })
  } catch {
    // No banner and no retry this run; the host can let the update go.
    host.invoke('resource_close', { rid: found.rid }).catch(() => undefined)
    return
  } finally {
    progress.close()
  }

  let installing: Promise<void> | null = null
  updateAction.value = () => {
    // A second press while installing waits for the same install.
    installing ??= (async () => {
      try {
        await host.invoke('update_install', { updateRid: found.rid, bytesRid })
        await host.invoke('restart_app')
      } catch {
        // A failed install leaves the banner in place for another try.
      } finally {
        installing = null
      }
    })()
    return installing
  }
}

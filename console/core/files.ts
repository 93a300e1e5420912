// Files from the server: downloads saved, stored files opened through their
// short-lived address.
import { i18n } from '@/i18n'
import { hooks } from './hooks'
import { ApiError, apiRequest, offlineError, rawRequest, serverOrigin } from './transport'
import { refreshSession } from './session'

/** The full address of a server-relative path. */
export function fileAddress(path: string): string {
  // Without the leading slash, "@host" after the origin would name another host.
  return serverOrigin + (path.startsWith('/') ? path : `/${path}`)
}

function saveInBrowser(name: string, content: Uint8Array): void {
  const address = URL.createObjectURL(new Blob([content as BlobPart]))
  const link = document.createElement('a')
  link.href = address
  link.download = name
  link.click()
  // The click starts the download at once; the address is no longer needed after this turn.
  setTimeout(() => URL.revokeObjectURL(address))
}

/** Downloads the answer of GET path and saves it under the name. */
export async function downloadFile(path: string, name: string): Promise<void> {
  let answer = await rawRequest('GET', path)
  if (answer.status === 401 && (await refreshSession())) answer = await rawRequest('GET', path)
  if (!answer.ok) throw new ApiError(answer.status, 'SERVER', i18n.global.t('errors.server'))
  let content: Uint8Array
  try {
    content = new Uint8Array(await answer.arrayBuffer())
  } catch {
    // The connection broke off mid-download: the same failure as no answer.
    throw offlineError()
  }
  if (hooks.saveFile) await hooks.saveFile(name, content)
  else saveInBrowser(name, content)
}

/** Opens a stored file in the system's program, or in a new browser window. */
export async function openFile(id: string): Promise<void> {
  // Opened before anything is awaited, so the user's click still counts for it.
  const opened = hooks.openUrl ? null : window.open('', '_blank')
  const { url } = await apiRequest<{ url: string }>('GET', `/files/${encodeURIComponent(id)}`)
  const address = fileAddress(url)
  if (hooks.openUrl) await hooks.openUrl(address)
  else if (opened) {
    opened.opener = null
    opened.location.href = address
  }
}

// Files between the console and the server: pictures reduced before upload,
// downloads saved, stored files opened through their short-lived address.
import { i18n } from '@/i18n'
import { hooks } from './hooks'
import { ApiError, apiRequest, offlineError, rawRequest, serverOrigin } from './transport'
import { refreshSession } from './session'

const reducedTypes = new Set(['image/jpeg', 'image/png', 'image/webp'])
const largestSide = 1600
const jpegQuality = 0.85

/** The picked name with its last extension replaced by ".jpg". */
export function jpegName(name: string): string {
  return name.replace(/\.\w+$/, '') + '.jpg'
}

/** The size a picture is reduced to, or null when it is small enough already. */
export function reducedSize(width: number, height: number): { width: number; height: number } | null {
  const scale = largestSide / Math.max(width, height)
  if (!(scale < 1)) return null
  return { width: Math.round(width * scale), height: Math.round(height * scale) }
}

async function decode(file: File): Promise<ImageBitmap | null> {
  try {
    return await createImageBitmap(file)
  } catch {
    return null
  }
}

function encodeJpeg(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => {
    try {
      canvas.toBlob(resolve, 'image/jpeg', jpegQuality)
    } catch {
      resolve(null)
    }
  })
}

/** A picture larger than 1600 pixels on its longer side, as a smaller JPEG; else the same file. */
export async function shrinkImage(file: File): Promise<File> {
  if (!reducedTypes.has(file.type)) return file
  const picture = await decode(file)
  if (!picture) return file
  let canvas: HTMLCanvasElement
  // A decoded picture holds memory outside the heap until it is closed, on every way out.
  try {
    const size = reducedSize(picture.width, picture.height)
    if (!size) return file
    canvas = document.createElement('canvas')
    canvas.width = size.width
    canvas.height = size.height
    const context = canvas.getContext('2d')
    if (!context) return file
    context.imageSmoothingEnabled = true
    context.imageSmoothingQuality = 'high'
    context.drawImage(picture, 0, 0, size.width, size.height)
  } finally {
    picture.close()
  }
  const jpeg = await encodeJpeg(canvas)
  if (!jpeg) return file
  return new File([jpeg], jpegName(file.name), { type: 'image/jpeg' })
}

/** The same parts in the same order, every picture reduced. */
export async function prepareUpload(form: FormData): Promise<FormData> {
  const prepared = new FormData()
  for (const [name, value] of form.entries()) {
    if (typeof value === 'string') prepared.append(name, value)
    else {
      const file = await shrinkImage(value)
      prepared.append(name, file, file.name)
    }
  }
  return prepared
}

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

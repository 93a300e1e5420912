// Multipart bodies prepared for sending: pictures reduced before upload.
// The transport prepares every FormData body with this; it needs nothing else.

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

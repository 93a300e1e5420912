import { afterEach, describe, expect, it, vi } from 'vitest'
import { jpegName, prepareUpload, shrinkImage } from './upload'

afterEach(() => {
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
})

/** Pictures "decode" to the size given in their content; the canvas records what it drew. */
function fakePictures({ encodes = true } = {}) {
  vi.stubGlobal('createImageBitmap', async (file: File) => {
    const match = /^(\d+)x(\d+)$/.exec(await file.text())
    if (!match) throw new DOMException('cannot decode', 'InvalidStateError')
    return { width: Number(match[1]), height: Number(match[2]), close: () => undefined }
  })
  const drawn: { width: number; height: number }[] = []
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    const { width, height } = this
    return { drawImage: () => drawn.push({ width, height }) } as never
  })
  vi.spyOn(HTMLCanvasElement.prototype, 'toBlob').mockImplementation(function (callback, type, quality) {
    callback(encodes ? new Blob([`jpeg ${String(quality)}`], { type: type ?? '' }) : null)
  })
  return drawn
}

const picture = (name: string, type: string, size: string) => new File([size], name, { type })

describe('shrinkImage', () => {
  it.each([
    ['photo.png', 'image/png', '4000x3000', { width: 1600, height: 1200 }, 'photo.jpg'],
    ['scan.final.webp', 'image/webp', '3000x1000', { width: 1600, height: 533 }, 'scan.final.jpg'],
    ['tall.jpeg', 'image/jpeg', '1000x3000', { width: 533, height: 1600 }, 'tall.jpg'],
    ['half.jpg', 'image/jpeg', '3200x1001', { width: 1600, height: 501 }, 'half.jpg'],
  ])('reduces %s (%s, %s) to %j named %s', async (name, type, size, drawnSize, newName) => {
    const drawn = fakePictures()
    const result = await shrinkImage(picture(name, type, size))
    expect(drawn).toEqual([drawnSize])
    expect([result.name, result.type, await result.text()]).toEqual([newName, 'image/jpeg', 'jpeg 0.85'])
  })

  it.each([
    ['a picture at most 1600 on its longer side', picture('p.jpg', 'image/jpeg', '1600x900')],
    ['a small PNG', picture('p.png', 'image/png', '800x600')],
    ['a PDF of any size', picture('big.pdf', 'application/pdf', '9000x9000')],
    ['a GIF', picture('a.gif', 'image/gif', '4000x3000')],
    ['a picture that cannot be decoded', picture('p.jpg', 'image/jpeg', 'garbage')],
  ])('returns %s unchanged', async (_case, file) => {
    const drawn = fakePictures()
    expect(await shrinkImage(file)).toBe(file)
    expect(drawn).toEqual([])
  })

  it('returns a large picture unchanged, and releases it, when no canvas can be drawn', async () => {
    const close = vi.fn()
    vi.stubGlobal('createImageBitmap', async () => ({ width: 4000, height: 3000, close }))
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null)
    const file = picture('p.png', 'image/png', '4000x3000')
    expect(await shrinkImage(file)).toBe(file)
    expect(close).toHaveBeenCalledOnce()
  })

  it('returns the picture unchanged when encoding fails', async () => {
    fakePictures({ encodes: false })
    const file = picture('p.png', 'image/png', '4000x3000')
    expect(await shrinkImage(file)).toBe(file)
  })

  it.each([
    ['photo.png', 'photo.jpg'],
    ['scan.final.webp', 'scan.final.jpg'],
    ['no-extension', 'no-extension.jpg'],
    ['image.JPEG_1', 'image.jpg'],
    ['odd.name-x', 'odd.name-x.jpg'],
  ])('names %s as %s', (name, result) => {
    expect(jpegName(name)).toBe(result)
  })
})

describe('prepareUpload', () => {
  it('keeps every part in its order, reducing only pictures', async () => {
    fakePictures()
    const form = new FormData()
    form.append('purpose', 'vehicle_photo')
    form.append('file', picture('a.png', 'image/png', '4000x3000'))
    form.append('note', 'x')
    form.append('file', picture('b.pdf', 'application/pdf', '1x1'))
    const prepared = await prepareUpload(form)
    const parts = [...prepared.entries()].map(([name, value]) => [name, typeof value === 'string' ? value : value.name])
    expect(parts).toEqual([
      ['purpose', 'vehicle_photo'],
      ['file', 'a.jpg'],
      ['note', 'x'],
      ['file', 'b.pdf'],
    ])
  })
})

// Parts of the console that load on demand. In the browser they come from the
// server, so a load can fail when it went away; inside the host they never do.

/** A chunk (screen, catalogue) that could not be loaded. */
export class ChunkUnreachable extends Error {
  override readonly name = 'ChunkUnreachable'
}

/** `load`, with any failure of it reported as ChunkUnreachable. */
export function lazyChunk<T>(load: () => Promise<T>): () => Promise<T> {
  return () =>
    load().catch((cause: unknown) => {
      throw new ChunkUnreachable('a part of the console could not be loaded', { cause })
    })
}

// Access to the host's command bridge, which the host places into the page
// before the console's own scripts run.

/** The object the host defines on `window` as `HostBridge`. */
export interface HostBridge {
  readonly inHost: boolean
  /** Runs a host command; rejects with the command's error value (a text for most commands). */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>
  /** Registers a callback for a channel's messages; the id is passed as the channel argument. */
  registerCallback(listener: (message: unknown) => void): number
  unregisterCallback(id: number): void
}

declare global {
  interface Window {
    HostBridge?: HostBridge
  }
}

/** A host command's failure, carrying the host's own text. */
export class HostError extends Error {
  override readonly name = 'HostError'
}

/** The console's side of the bridge: commands whose failures are HostErrors. */
export interface Host {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>
  /** Opens a channel for one command; `close` once the command has answered. */
  channel(listener: (message: unknown) => void): { id: number; close(): void }
}

/** The bridge when the console runs inside the host, otherwise null. */
export function findHostBridge(): HostBridge | null {
  const bridge = window.HostBridge
  return bridge?.inHost === true ? bridge : null
}

export function connectHost(bridge: HostBridge): Host {
  return {
    async invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
      try {
        return (await bridge.invoke(command, args ?? {})) as T
      } catch (error) {
        throw error instanceof Error ? error : new HostError(String(error))
      }
    },
    channel(listener) {
      const id = bridge.registerCallback(listener)
      return { id, close: () => bridge.unregisterCallback(id) }
    },
  }
}

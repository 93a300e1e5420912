// Test support: a HostBridge that answers commands from handlers and records
// every call, as the host's page script would carry them.
import type { HostBridge } from './bridge'

export type CommandHandler = (args: Record<string, unknown>) => unknown

export interface HostCall {
  command: string
  args: Record<string, unknown>
}

export function fakeBridge(handlers: Record<string, CommandHandler> = {}) {
  const calls: HostCall[] = []
  const callbacks = new Map<number, (message: unknown) => void>()
  let nextId = 1
  const bridge = {
    inHost: true,
    calls,
    callbacks,
    handlers,
    async invoke(command: string, args: Record<string, unknown> = {}) {
      calls.push({ command, args })
      const handler = handlers[command]
      // The host rejects with a text, not an Error.
      if (!handler) throw `Command ${command} not found`
      return handler(args)
    },
    registerCallback(listener: (message: unknown) => void) {
      const id = nextId++
      callbacks.set(id, listener)
      return id
    },
    unregisterCallback(id: number) {
      callbacks.delete(id)
    },
    /** The names of the commands called so far, in order. */
    commands() {
      return calls.map((call) => call.command)
    },
  } satisfies HostBridge & Record<string, unknown>
  return bridge
}

/** A promise with its resolve and reject at hand. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((yes, no) => {
    resolve = yes
    reject = no
  })
  return { promise, resolve, reject }
}

// The refresh token kept by the host in the system's credential store.
import type { TokenStore } from '../hooks'
import type { Host } from './bridge'

export function hostTokens(host: Host): TokenStore {
  return {
    // A store that cannot be read counts as holding no token.
    read: () =>
      host.invoke<unknown>('token_read').then(
        (token) => (typeof token === 'string' ? token : null),
        () => null,
      ),
    // A refused write fails the sign-in step that asked for it.
    write: async (value) => {
      await host.invoke('token_write', { value })
    },
    clear: () =>
      host.invoke('token_clear').then(
        () => undefined,
        () => undefined,
      ),
  }
}

// The one record through which the host set-up and the application root plug
// behaviour into the client core. Every hook is optional and looked up at the
// moment of use, so a hook installed later takes effect from the next call.

export interface TokenStore {
  /** The stored refresh token; nothing when absent or when the read failed. */
  read(): Promise<string | null>
  write(value: string): Promise<void>
  /** Failures are ignored by callers. */
  clear(): Promise<void>
}

export interface CacheHooks {
  /** The stored value for the path in the current language, or undefined. */
  read(path: string): unknown
  /** `language`: the one the answer was asked in, when it may differ from the current one. */
  write(path: string, value: unknown, language?: string): void
  clear(): void
  /** Records that the value for the path stands in for an unreachable server. */
  missed(path: string): void
}

export interface PlatformHooks {
  headers: Record<string, string>
  tokens?: TokenStore
  cache?: CacheHooks
  online?: (reachable: boolean) => void
  outdated?: () => void
  saveFile?: (name: string, content: Uint8Array) => Promise<void>
  openUrl?: (url: string) => Promise<void>
  inApp?: boolean
  staffOnly?: boolean
  sessionRenewed?: () => Promise<void>
  beforeSignOut?: () => Promise<void>
  mapUrl?: (point: { lat: number; lng: number }) => string
}

export const hooks: PlatformHooks = { headers: {} }

// The console's persistent key-value store: localStorage, synchronous.
// Reads that fail count as absent; a write the browser refuses (quota, or
// storage switched off) returns false, which callers treat as "full".

export function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

/** True when the value was stored, false when the store refused it. */
export function writeStored(key: string, value: string): boolean {
  try {
    localStorage.setItem(key, value)
    return true
  } catch {
    return false
  }
}

export function removeStored(key: string): void {
  try {
    localStorage.removeItem(key)
  } catch {
    // nothing stored that could be removed
  }
}

/** Every stored key that begins with `prefix`. */
export function storedKeys(prefix: string): string[] {
  const found: string[] = []
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i)
      if (key?.startsWith(prefix)) found.push(key)
    }
  } catch {
    // an unreadable store has no keys
  }
  return found
}

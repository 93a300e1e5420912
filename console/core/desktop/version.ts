// Refuses to run a version older than the lowest one the platform accepts.
import { hooks } from '../hooks'
import { ApiError, apiRequest } from '../transport'

// Runs of digits compare as numbers, so 1.10.0 comes after 1.9.0.
const numericOrder = new Intl.Collator('en', { numeric: true })

export function isOlderVersion(installed: string, lowestAccepted: string): boolean {
  return numericOrder.compare(installed, lowestAccepted) < 0
}

/** Sets the outdated flag when the platform no longer accepts `installed`; a failed request changes nothing. */
export async function checkVersion(installed: string): Promise<void> {
  let answer: { windows?: unknown } | null | undefined
  try {
    answer = await apiRequest('GET', '/app-version')
  } catch (error) {
    if (error instanceof ApiError) return
    throw error
  }
  const lowest = typeof answer?.windows === 'string' ? answer.windows : '0'
  if (isOlderVersion(installed, lowest)) hooks.outdated?.()
}

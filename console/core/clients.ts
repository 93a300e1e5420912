// The client organizations staff may act for: the active organizations, read
// once when a form that asks for a client opens.
import { ref } from 'vue'
import { ApiError, apiRequest, type Paged } from './transport'

export interface ClientChoice {
  id: string
  name: string
  organization_name?: string | null
}

/** The organization's name, or its contact's name when it has none. */
export function clientLabel(choice: ClientChoice): string {
  return choice.organization_name || choice.name
}

/** The active organizations; raises the ApiError of a failed read. */
export async function loadClientChoices(): Promise<ClientChoice[]> {
  const answer = await apiRequest<Paged<ClientChoice>>('GET', '/users?role=organization&status=active&per_page=100')
  return answer.data
}

/**
 * The choices of a form's client select. `load()` is true when they arrived;
 * after a failure the list stays empty, so a required select cannot be sent.
 */
export function useClientChoices() {
  const choices = ref<ClientChoice[]>([])
  async function load(): Promise<boolean> {
    try {
      choices.value = await loadClientChoices()
      return true
    } catch (error) {
      if (!(error instanceof ApiError)) throw error
      return false
    }
  }
  return { choices, load }
}

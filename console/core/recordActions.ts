// What a record's detail screen does around its record: the staff notes with
// their own runner, one runner for every action, and the reload after each action whether it
// worked or not, so the screen shows the record as it is now.
import { computed, reactive, ref } from 'vue'
import { FormRunner } from './form'
import { ApiError, apiRequest } from './transport'

/** A note that staff keep on a record, never shown to the client or the driver. */
export interface StaffNote {
  id: string | number
  author: string
  at: string
  body: string
}

/** `path()` is the record's address; `fetchRecord` reads it into the screen. */
export function useRecordActions(path: () => string, fetchRecord: () => Promise<void>) {
  const notes = ref<StaffNote[]>([])
  const actions = new FormRunner()
  // A refused note is told at the note box, not with the record's actions.
  const noteForm = new FormRunner()
  const state = reactive({ reloading: false })
  const busy = computed(() => actions.busy || state.reloading)

  async function fetchNotes() {
    notes.value = await apiRequest<StaffNote[]>('GET', `${path()}/notes`)
  }

  /** After an action or an upload: a failure leaves the record on screen as it was. */
  async function reload() {
    state.reloading = true
    try {
      await fetchRecord()
    } catch (error) {
      if (!(error instanceof ApiError)) throw error
    } finally {
      state.reloading = false
    }
  }

  async function act(request: () => Promise<unknown>) {
    await actions.run(request)
    await reload()
  }

  /** True when the note was added; the notes are then fetched again. */
  async function addNote(body: string): Promise<boolean> {
    if (!(await noteForm.run(() => apiRequest('POST', `${path()}/notes`, { body })))) return false
    try {
      await fetchNotes()
    } catch (error) {
      if (!(error instanceof ApiError)) throw error
    }
    return true
  }

  return { notes, actions, noteForm, busy, fetchNotes, reload, act, addNote }
}

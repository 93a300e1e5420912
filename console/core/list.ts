// A paged list of a screen: the address with its page and filters, the last
// page that arrived, and its load runner.
import { ref, shallowRef, watch, type Ref, type ShallowRef } from 'vue'
import { FormRunner } from './form'
import { apiRequest, type Paged } from './transport'

/**
 * The address of one page: `page` first, then each filter that is not empty,
 * in the order given, form-encoded.
 */
export function listAddress(path: string, page: number, filters: [string, string | undefined | null][] = []): string {
  const query = new URLSearchParams({ page: String(page) })
  for (const [key, value] of filters) if (value) query.append(key, value)
  return `${path}?${query}`
}

export interface PagedList<T> {
  /** From 1; changing it loads that page. */
  page: Ref<number>
  /** The last page that arrived, or null before the first. */
  result: ShallowRef<Paged<T> | null>
  load: FormRunner
  /** Loads the current page again. */
  reload(): Promise<void>
  /** Back to page 1 and load: after a filter changed. */
  restart(): void
}

/** `address(page)` gives the address of a page; the first page is not loaded until asked. */
export function usePagedList<T>(address: (page: number) => string): PagedList<T> {
  const page = ref(1)
  const result = shallowRef<Paged<T> | null>(null)
  const load = new FormRunner()
  let latest = 0

  async function reload() {
    const attempt = ++latest
    await load.run(async () => {
      const answer = await apiRequest<Paged<T>>('GET', address(page.value))
      // An answer overtaken by a later load is dropped: the rows shown match the last request.
      if (attempt === latest) result.value = answer
    })
  }

  function restart() {
    if (page.value === 1) void reload()
    else page.value = 1
  }

  watch(page, () => void reload())
  return { page, result, load, reload, restart }
}

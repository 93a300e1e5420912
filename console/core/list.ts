// A paged list of a screen: the address with its page and filters, the last
// page that arrived, and its load runner.
import { ref, shallowRef, watch, type Ref, type ShallowRef } from 'vue'
import type { ValueList } from '@/model/lists'
import { FormRunner } from './form'
import { useScreenRoute } from './screenRoute'
import { apiRequest, type Paged } from './transport'

/**
 * The address of one page: the query the path carries (the list a page is of,
 * such as one catalogue's products), then `page`, then each filter that is not
 * empty, in the order given, form-encoded.
 */
export function listAddress(path: string, page: number, filters: [string, string | undefined | null][] = []): string {
  const [base, own] = path.split('?', 2)
  const query = new URLSearchParams(own)
  query.append('page', String(page))
  for (const [key, value] of filters) if (value) query.append(key, value)
  return `${base}?${query}`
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

/**
 * A list's status filter that starts from the route query `status` (the
 * dashboard's tiles pass one) and follows that query while the screen is
 * shown; a value the list does not know reads as every status. `restart`
 * runs after the query changed the filter.
 */
export function useQueryStatus<V extends string>(statuses: ValueList<V>, restart: () => void): Ref<V | ''> {
  const { route, watchWhileShown } = useScreenRoute()
  const read = (): V | '' => {
    const value = route.query.status
    return typeof value === 'string' && (statuses.values as readonly string[]).includes(value) ? (value as V) : ''
  }
  const status = ref(read()) as Ref<V | ''>
  watchWhileShown(
    () => route.query.status,
    () => {
      status.value = read()
      restart()
    },
  )
  return status
}

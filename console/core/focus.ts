// Where keyboard focus goes when a dialog opens or a screen changes, and
// what it cannot reach while a modal is open.
import { nextTick, onBeforeUnmount, watch } from 'vue'

const fields = 'input:not([type="hidden"]), select, textarea'
const controls = `${fields}, button, a[href], [tabindex]:not([tabindex="-1"])`

function usable(element: HTMLElement): boolean {
  return !element.matches(':disabled') && !element.closest('[hidden]')
}

function first(root: HTMLElement, selector: string): HTMLElement | undefined {
  return [...root.querySelectorAll<HTMLElement>(selector)].find(usable)
}

/** Focuses what a dialog asks for (`autofocus`), else its first field, else its first control. */
export function focusDialog(root: HTMLElement): void {
  ;(first(root, '[autofocus]') ?? first(root, fields) ?? first(root, controls))?.focus()
}

/** Focuses the screen's heading inside `main` (a focus target but no tab stop), else `main` itself. */
export function focusHeading(main: HTMLElement): void {
  const heading = main.querySelector<HTMLElement>('h1')
  if (heading) heading.tabIndex = -1
  ;(heading ?? main).focus()
}

/**
 * For a Dialog's `show`: focuses the dialog once the library has noted the
 * opener it gives focus back to on closing, which it does right after `show`.
 */
export function focusDialogOnShow(root: HTMLElement | null): void {
  void nextTick(() => root && focusDialog(root))
}

/** The modals open now; the page stays inert until the last one closes. */
let openModals = 0

function setPageInert() {
  // Modals are drawn outside the app's root, so only the page behind goes inert.
  const page = document.getElementById('app')
  if (page) page.inert = openModals > 0
}

/** While `open` holds, the page behind the modal takes no clicks, keys or focus. */
export function useInertPageWhile(open: () => boolean): void {
  let holding = false
  const hold = (wanted: boolean) => {
    if (wanted === holding) return
    holding = wanted
    openModals += wanted ? 1 : -1
    setPageInert()
  }
  watch(open, hold, { immediate: true })
  onBeforeUnmount(() => hold(false))
}

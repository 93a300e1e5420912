// Links to the web, phones and mail open in the system's programs, never
// inside the console's window.
import type { Host } from './bridge'

const externalSchemes = ['http:', 'https:', 'tel:', 'mailto:']

function isLink(node: EventTarget): node is HTMLAnchorElement | HTMLAreaElement {
  return (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) && node.hasAttribute('href')
}

/** The full address the click should hand to the system, or null to leave the click alone. */
export function externalAddress(event: MouseEvent): string | null {
  // A cancelled click was handled already: by the page, or by the host's own
  // script for new-window links, which has then opened it.
  if (event.defaultPrevented) return null
  const link = event.composedPath().find(isLink)
  if (!link) return null
  const written = (link.getAttribute('href') ?? '').trim().toLowerCase()
  return externalSchemes.some((scheme) => written.startsWith(scheme)) ? link.href : null
}

/** Listens on the window, so the page's own handlers have run first. */
export function interceptLinks(host: Host, target: Window = window): () => void {
  const onClick = (event: MouseEvent) => {
    const address = externalAddress(event)
    if (address === null) return
    event.preventDefault()
    host.invoke('open_url', { url: address }).catch(() => undefined)
  }
  target.addEventListener('click', onClick)
  return () => target.removeEventListener('click', onClick)
}

import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { connectHost } from './bridge'
import { interceptLinks } from './links'
import { fakeBridge } from './fakeHost'

let bridge: ReturnType<typeof fakeBridge>
let stop: () => void
let cancelled: boolean | undefined

// Registered after the interception, so it sees the outcome; then stops the
// test document from following the link.
const observe = (event: Event) => {
  cancelled = event.defaultPrevented
  event.preventDefault()
}

beforeEach(() => {
  bridge = fakeBridge({ open_url: () => null })
  stop = interceptLinks(connectHost(bridge))
  window.addEventListener('click', observe)
  cancelled = undefined
})
afterEach(() => {
  stop()
  window.removeEventListener('click', observe)
  document.body.innerHTML = ''
})

function clickInside(html: string, init: MouseEventInit = {}) {
  document.body.innerHTML = html
  document.querySelector('#inner')!.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, ...init }))
}

const opened = () => bridge.calls.filter((call) => call.command === 'open_url').map((call) => call.args.url)

describe('link interception', () => {
  it.each([
    ['https', '<a href="https://example.com/a?b=1"><b id="inner">x</b></a>', 'https://example.com/a?b=1'],
    ['http', '<a href="http://example.com/"><span id="inner">x</span></a>', 'http://example.com/'],
    ['mailto', '<a href="mailto:ops@example.com" id="inner">x</a>', 'mailto:ops@example.com'],
    ['tel', '<a href="tel:+249912345678" id="inner">x</a>', 'tel:+249912345678'],
    ['upper-case scheme', '<a href="HTTPS://example.com/" id="inner">x</a>', 'https://example.com/'],
    ['area of an image map', '<map><area href="https://example.com/m" id="inner"></map>', 'https://example.com/m'],
  ])('%s: opens the full address in the system and cancels the click', (_case, html, url) => {
    clickInside(html)
    expect(opened()).toEqual([url])
    expect(cancelled).toBe(true)
  })

  it.each([
    ['a screen address', '<a href="#/en/orders" id="inner">x</a>'],
    ['a relative path', '<a href="/ar/login" id="inner">x</a>'],
    ['a downloaded file', '<a href="blob:dunvelo://localhost/1" id="inner">x</a>'],
    ['javascript', '<a href="javascript:void 0" id="inner">x</a>'],
    ['a link without an address', '<a id="inner">x</a>'],
    ['no link at all', '<button id="inner">x</button>'],
  ])('%s: left alone', (_case, html) => {
    clickInside(html)
    expect(opened()).toEqual([])
    expect(cancelled).toBe(false)
  })

  it.each([
    ['target _blank', '<a href="https://example.com/" target="_blank" id="inner">x</a>', {}],
    ['Ctrl held', '<a href="https://example.com/" id="inner">x</a>', { ctrlKey: true }],
    ['Shift held', '<a href="https://example.com/" id="inner">x</a>', { shiftKey: true }],
    ['Meta held', '<a href="https://example.com/" id="inner">x</a>', { metaKey: true }],
    ['Alt held', '<a href="https://example.com/" id="inner">x</a>', { altKey: true }],
  ])('%s: opened once', (_case, html, init) => {
    clickInside(html, init)
    expect(opened()).toEqual(['https://example.com/'])
  })

  it('leaves a click that the page or the host script already cancelled', () => {
    document.body.innerHTML = '<a href="https://example.com/" target="_blank"><span id="inner">x</span></a>'
    document.querySelector('a')!.addEventListener('click', (event) => event.preventDefault())
    document.querySelector('#inner')!.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }))
    expect(opened()).toEqual([])
  })
})

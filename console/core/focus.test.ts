import { afterEach, describe, expect, it } from 'vitest'
import { focusDialog, focusHeading } from './focus'

function attach(html: string): HTMLElement {
  const root = document.createElement('div')
  root.innerHTML = html
  document.body.append(root)
  return root
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('focusDialog', () => {
  it.each([
    ['the control marked autofocus', '<button id="no">No</button><button id="yes" autofocus>Yes</button>', 'yes'],
    ['the first field, not the buttons before it', '<p role="alert">Error</p><button id="x">x</button><input id="ref">', 'ref'],
    ['a field that can be typed in', '<input id="off" disabled><input type="hidden"><select id="kind"></select>', 'kind'],
    ['a field that is shown', '<div hidden><input id="gone"></div><textarea id="note"></textarea>', 'note'],
    ['the first control when there is no field', '<p>Done</p><button id="close">Close</button>', 'close'],
  ])('focuses %s', (_, html, id) => {
    focusDialog(attach(html))
    expect(document.activeElement?.id).toBe(id)
  })
})

describe('focusHeading', () => {
  it('focuses the heading without making it a tab stop', () => {
    const main = attach('<h1>Payments</h1><input>')
    focusHeading(main)
    expect(document.activeElement?.tagName).toBe('H1')
    expect(document.activeElement?.getAttribute('tabindex')).toBe('-1')
  })

  it('focuses the content itself when the screen has no heading yet', () => {
    const main = attach('<p>Loading</p>')
    main.tabIndex = -1
    focusHeading(main)
    expect(document.activeElement).toBe(main)
  })
})

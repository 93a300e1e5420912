// The reports screen against the real server: each of the four reports shown
// as the server computes it and downloaded in the browser as a CSV file that
// spreadsheet programs read as UTF-8 (Arabic intact) and that carries no live
// formula, even from a payee who named themself like one; every export is in
// the audit log.
import { readFileSync } from 'node:fs'
import type { Page } from 'playwright-core'
import { beforeAll, describe, expect, it } from 'vitest'
import { apiSignIn, demo } from './harness'
import { repoRoot } from './harness/paths'
import { open, seriousFindings, useAdminPage } from './frame-helpers'
import { api, type Paged } from './orders-helpers'
import { boxDate, shownDate, yearsOn } from './reports-helpers'

type Lang = 'ar' | 'en'
type Name = 'requests' | 'revenue' | 'commission' | 'owed'
type Row = Record<string, string | number | null>
interface Report {
  columns: string[]
  rows: Row[]
}
interface AuditEntry {
  action: string
  subject_type: string
  subject_id: string
  changes?: { from?: string; to?: string }
}

// A payee's own name that a spreadsheet would run as a formula if written as it is.
const formulaName = '=HYPERLINK("http://example.com","عبد الله")'
const partnerName = 'يوسف بابكر علي'

const bench = useAdminPage({
  beforeSignIn: async () => {
    // The driver is owed money in the demo; anyone may rename themself.
    const driver = (await apiSignIn(demo.driver)).access_token
    await api(driver, 'PATCH', '/me', { name: formulaName })
  },
})
let page: Page

beforeAll(() => {
  page = bench.page
})

const catalogue = (lang: Lang) =>
  JSON.parse(readFileSync(`${repoRoot}console/i18n/${lang}.json`, 'utf8')) as {
    reports: { columns: Record<string, string>; names: Record<string, string> }
  }

/** RFC 4180 text as rows of cells: quoted cells may hold commas, quotes and line breaks. */
function parseCsv(text: string): string[][] {
  const rows: string[][] = []
  let row: string[] = []
  let cell = ''
  let quoted = false
  for (let i = 0; i < text.length; i++) {
    const c = text[i]!
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        cell += '"'
        i++
      } else if (c === '"') quoted = false
      else cell += c
    } else if (c === '"') quoted = true
    else if (c === ',') {
      row.push(cell)
      cell = ''
    } else if (c === '\r' && text[i + 1] === '\n') {
      row.push(cell)
      rows.push(row)
      row = []
      cell = ''
      i++
    } else cell += c
  }
  if (cell || row.length) rows.push([...row, cell])
  return rows
}

// A number is a value, not a formula, even with its sign.
const live = (cell: string) => /^[=+\-@]/.test(cell) && !/^-?\d+(\.\d+)?$/.test(cell)
// The figure of a money cell, whatever its currency's label (Arabic's holds a dot).
const amountOf = (text: string) => Number(/-?[\d,]+(\.\d+)?/.exec(text)?.[0].replaceAll(',', ''))
const moneyColumns = ['received', 'refunded', 'net', 'gross', 'commission', 'amount']

async function showReport(lang: Lang, name: Name): Promise<{ from: string; to: string }> {
  await open(page, `/${lang}/admin/reports`)
  const table = page.locator('.report-table')
  await table.waitFor()
  await page.locator('select[name=report]').selectOption(name)
  const to = boxDate(await page.locator('input[name=to]').inputValue())
  let from = boxDate(await page.locator('input[name=from]').inputValue())
  if (name !== 'owed') {
    // A year back, so the demo's older payments and earnings are in it too.
    from = yearsOn(to, -1)
    await page.locator('input[name=from]').fill(shownDate(from))
  }
  // Each change empties the table at once: the table there now is the one for these choices.
  await table.waitFor()
  return { from, to }
}

async function download(name: Name, from: string, to: string) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.locator('.reports__download').click()])
  expect(file.suggestedFilename()).toBe(`dunvelo-${name}-${from}-${to}.csv`)
  return readFileSync((await file.path())!)
}

describe('reports', () => {
  it.each([
    ['requests', 'ar'],
    ['revenue', 'en'],
    ['commission', 'ar'],
    ['owed', 'en'],
  ] as const)('%s in %s: the table is the server report and the CSV opens cleanly', async (name, lang) => {
    const { from, to } = await showReport(lang, name)
    const report = await api<Report>(bench.token, 'GET', `/reports/${name}?from=${from}&to=${to}`)
    const labels = catalogue(lang).reports.columns

    // On screen: one labelled column each, one line per row, raw and money values as sent.
    expect(await page.locator('.report-table th').allInnerTexts()).toEqual(report.columns.map((column) => labels[column]))
    const shown = await page
      .locator('.report-table tbody tr')
      .evaluateAll((rows) => rows.map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent!.trim())))
    if (!report.rows.length) expect(shown).toEqual([[expect.any(String)]])
    else {
      expect(shown).toHaveLength(report.rows.length)
      report.rows.forEach((row, r) =>
        report.columns.forEach((column, c) => {
          const value = row[column]
          if (moneyColumns.includes(column)) expect(amountOf(shown[r]![c]!)).toBe(Number(value))
          else if (['count', 'currency', 'phone', 'name'].includes(column)) expect(shown[r]![c]).toBe(String(value ?? ''))
        }),
      )
    }

    const bytes = await download(name, from, to)
    expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf])
    const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes.subarray(3))
    const [head, ...rows] = parseCsv(text)
    // The headers in the language of the console that asked.
    expect(head).toEqual(report.columns.map((column) => labels[column]))
    expect(rows).toHaveLength(report.rows.length)
    for (const row of rows) expect(row).toHaveLength(report.columns.length)
    expect(rows.flat().filter(live)).toEqual([])

    if (name === 'owed') {
      const names = rows.map((row) => row[0])
      expect(names).toContain(partnerName)
      expect(names).toContain(`'${formulaName}`)
      expect(await page.locator('.report-table').innerText()).toContain(formulaName)
    }

    const log = await api<Paged<AuditEntry>>(bench.token, 'GET', '/audit-log?page=1')
    expect(log.data).toContainEqual(
      expect.objectContaining({ action: 'report.export', subject_type: 'report', subject_id: name }),
    )
    expect(bench.errors).toEqual([])
  })

  it('owed turns both dates off and says why; the screen has no serious accessibility finding', async () => {
    await showReport('en', 'owed')
    expect(await page.locator('input[name=from]').isDisabled()).toBe(true)
    expect(await page.locator('input[name=to]').isDisabled()).toBe(true)
    await page.getByText('This report shows what is owed today, whatever the dates.').waitFor()
    expect(await seriousFindings(page)).toEqual([])
  })

  it('From after To is refused by the server and leaves the table empty', async () => {
    await showReport('en', 'revenue')
    const to = boxDate(await page.locator('input[name=to]').inputValue())
    await page.locator('input[name=from]').fill(shownDate(yearsOn(to, 1)))
    await page.locator('.reports .form-error').waitFor()
    expect(await page.locator('.report-table').count()).toBe(0)
    expect(await seriousFindings(page)).toEqual([])
  })
})

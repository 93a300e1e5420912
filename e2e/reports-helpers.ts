// Dates for the reports' tests.

/** A YYYY-MM-DD date as a date box shows it, dd/mm/yyyy. */
export const shownDate = (day: string) => day.split('-').reverse().join('/')

/** The YYYY-MM-DD date a date box shows as dd/mm/yyyy. */
export const boxDate = (shown: string) => shown.split('/').reverse().join('-')

/** The same day `years` later (earlier when negative), "YYYY-MM-DD"; a 29 February lands on the 28th. */
export function yearsOn(day: string, years: number): string {
  const [year, month, date] = day.split('-').map(Number) as [number, number, number]
  const lastOfMonth = new Date(Date.UTC(year + years, month, 0)).getUTCDate()
  return [year + years, month, Math.min(date, lastOfMonth)].map((n) => String(n).padStart(2, '0')).join('-')
}

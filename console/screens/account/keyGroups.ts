/** The key in groups of four characters, single spaces between; a shorter last group stays. */
export function keyInGroups(secret: string): string {
  return secret.match(/.{1,4}/gsu)?.join(' ') ?? ''
}

#!/usr/bin/env bash
# Runs the C++ suites (the sanitizer build, build-asan/) and the console's
# unit tests with the machine's clock moved to moments where date faults
# show: the middle of a month, a month's last half hour, New Year in Khartoum
# while it is still the old year in UTC, and a leap day's last hours. Moments given as arguments
# ("YYYY-MM-DD hh:mm:ss", UTC) replace these. The clock keeps running from
# each moment, the same for every process of the run (faketime, an offset
# from the real clock); timers and timeouts keep the real monotonic clock.
# faketime is a preloaded library, loaded before the sanitizer runtime: the
# asan test preset allows that (verify_asan_link_order=0).
# --browser runs the browser suite at each moment too, against the sanitizer
# build's server, with the console builds command 2 makes (dist/, and
# build/console-<port> for DV_E2E_WORKERS > 1); the browser itself keeps the
# real clock and its pages get the moment from Playwright's (e2e/harness).
#   scripts/test-dates.sh
#   scripts/test-dates.sh --browser
#   scripts/test-dates.sh "2029-02-28 23:59:00" -- -R Fleet   # after --: ctest's own arguments
set -euo pipefail
cd "$(dirname "$0")/.."

browser=false
[ "${1:-}" != --browser ] || { browser=true; shift; }
moments=()
while [ $# -gt 0 ] && [ "$1" != -- ] && [[ $1 != -* ]]; do moments+=("$1"); shift; done
[ "${1:-}" != -- ] || shift
[ "${#moments[@]}" -gt 0 ] ||
  moments=("2027-03-15 10:00:00" "2027-10-31 23:30:00" "2027-12-31 22:30:00" "2028-02-29 21:30:00")

command -v faketime >/dev/null || { echo "test-dates: faketime missing; run scripts/setup.sh" >&2; exit 1; }
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"

failed=()
for moment in "${moments[@]}"; do
  offset=$(($(date -u -d "$moment" +%s) - $(date -u +%s)))
  at=(env TZ=UTC faketime -m --exclude-monotonic -f "$(printf '%+d' "$offset")")
  echo "== C++ suites and console unit tests at $moment UTC"
  if ! "${at[@]}" ctest --preset asan "$@" || ! "${at[@]}" npx vitest run; then
    failed+=("$moment")
  elif $browser; then
    echo "== browser suite at $moment UTC"
    ASAN_OPTIONS=verify_asan_link_order=0 DV_E2E_CLOCK=moved \
      DV_SERVER_BIN=${DV_SERVER_BIN:-$PWD/build-asan/server/dunvelo-server} \
      "${at[@]}" npx vitest run --config e2e/vitest.config.ts || failed+=("$moment")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  printf 'test-dates: failed at %s UTC\n' "${failed[@]}" >&2
  exit 1
fi
echo "test-dates: green at every moment"

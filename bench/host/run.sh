#!/usr/bin/env bash
# Host benchmarks: start to painted sign-in screen and idle memory of the
# Staff Host beside Chromium's app mode on the same console, the size of the
# stripped host, then the time to answer files from the table. Builds nothing:
# run scripts/build.sh first.
#   bench/host/run.sh                 ROUNDS=5 IDLE_SECONDS=20 BUILD=build bench/host/run.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build}
SERVER=$BUILD/server/dunvelo-server
export HOST_BIN=$BUILD/host/dunvelo-staff
# Chromium gets the console the host's file table was made from.
DIST=${DIST:-$(sed -n 's/^DV_CONSOLE_DIST:PATH=//p' "$BUILD/CMakeCache.txt" 2>/dev/null)}
DIST=${DIST:-$ROOT/dist}
. "$ROOT/host/tests/e2e/xvfb.sh"
for f in "$SERVER" "$HOST_BIN" "$BUILD/bench/host-serve-bench" "$DIST/index.html"; do
  [ -e "$f" ] || { echo "bench/host: $f missing; build first" >&2; exit 1; }
done
if port_busy 8787; then
  echo "bench/host: port 8787 is in use (the console is built for that origin); stop what listens there" >&2
  exit 1
fi

WORK=$(mktemp -d /tmp/dv-bench-host.XXXXXX)
PIDS=()
cleanup() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$WORK"; }
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

private_home "$WORK"
export BENCH_WORK=$WORK

export DUNVELO_DEMO_PASSWORD=bench-Demo-pass-1
"$SERVER" --listen 127.0.0.1:8787 --data "$WORK/server" --demo --console "$DIST" >"$WORK/server.log" 2>&1 &
PIDS+=($!)
XVFB_PID=
start_xvfb "bench/host" "$WORK/xvfb.log" || status=1
[ -z "$XVFB_PID" ] || PIDS+=("$XVFB_PID")
[ -z "${status:-}" ] || exit 1
# The port opens at once; the API answers 200 once the database is ready and seeded.
started() { curl -fsS http://127.0.0.1:8787/api/v1/app-version >/dev/null 2>&1; }
for _ in $(seq 100); do started && break; sleep 0.1; done
started || { echo "bench/host: the server did not start on 8787:" >&2; cat "$WORK/server.log" >&2; exit 1; }

echo "== start to painted sign-in screen, sign-in, idle memory (every process of each program); console from $DIST"
dbus-run-session -- "$ROOT/host/tests/e2e/session.sh" "$ROOT/bench/host/startup.mjs" 2>"$WORK/session.log" ||
  { echo "bench/host: the start-up benchmark failed:" >&2; tail -n 40 "$WORK/session.log" >&2; exit 1; }

echo
echo "== stripped host binary (the console inside)"
strip -o "$WORK/dunvelo-staff" "$HOST_BIN"
stat -c %s "$WORK/dunvelo-staff" | awk '{ printf "%d bytes = %.2f MB (goal ≤ 2 MB)\n", $1, $1 / 1e6 }'

echo
echo "== answers from the file table"
"$BUILD/bench/host-serve-bench"

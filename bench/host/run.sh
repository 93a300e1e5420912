#!/usr/bin/env bash
# Host benchmarks: start to painted sign-in screen and idle memory of the
# Staff Host beside Chromium's app mode on the same console, then the time to
# answer files from the table. Builds nothing: run scripts/build.sh first.
#   bench/host/run.sh                 ROUNDS=3 IDLE_SECONDS=10 bench/host/run.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build}
SERVER=$BUILD/server/dunvelo-server
export HOST_BIN=$BUILD/host/dunvelo-staff
for f in "$SERVER" "$HOST_BIN" "$BUILD/bench/host-serve-bench" "$ROOT/dist/index.html"; do
  [ -e "$f" ] || { echo "bench/host: $f missing; build first" >&2; exit 1; }
done
if (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null; then
  echo "bench/host: port 8787 is in use (the console is built for that origin); stop what listens there" >&2
  exit 1
fi

WORK=$(mktemp -d /tmp/dv-bench-host.XXXXXX)
PIDS=()
cleanup() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$WORK"; }
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

export HOME=$WORK/home XDG_DATA_HOME=$WORK/home/data XDG_CACHE_HOME=$WORK/home/cache XDG_CONFIG_HOME=$WORK/home/config
export XDG_RUNTIME_DIR=$WORK/runtime NO_AT_BRIDGE=1 BENCH_WORK=$WORK
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

DUNVELO_DEMO_PASSWORD=bench-Demo-pass-1 "$SERVER" --listen 127.0.0.1:8787 --data "$WORK/server" --demo \
  --console "$ROOT/dist" >"$WORK/server.log" 2>&1 &
PIDS+=($!)
. "$ROOT/host/tests/e2e/xvfb.sh"
XVFB_PID=
start_xvfb "bench/host" "$WORK/xvfb.log" || status=1
[ -z "$XVFB_PID" ] || PIDS+=("$XVFB_PID")
[ -z "${status:-}" ] || exit 1
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null && break; sleep 0.1; done
(exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null || { echo "bench/host: the server did not listen on 8787:" >&2; cat "$WORK/server.log" >&2; exit 1; }

echo "== start to painted sign-in screen, idle memory (all processes of each program)"
dbus-run-session -- bash -c 'eval "$(printf bench | gnome-keyring-daemon --unlock --components=secrets | sed "s/^/export /")"; exec node "$0"' \
  "$ROOT/bench/host/startup.mjs" 2>"$WORK/session.log"

echo
echo "== answers from the file table"
"$BUILD/bench/host-serve-bench"

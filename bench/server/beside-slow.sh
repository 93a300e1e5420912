#!/usr/bin/env bash
# Cheap requests beside slow ones: GET /app-version alone, the slow request
# alone with 8 clients, then both at once, on a copy of a demo database of
# any size (bench/server/run.sh's data, or a larger one built alike).
#
#   DUNVELO_DEMO_PASSWORD=... bench/server/beside-slow.sh DATABASE [SLOW-PATH] [path/to/dunvelo-server]
#   SLOW-PATH defaults to an order search by recipient name; DURATION=10 CORES=2-4 WRK_CORES=5-8
set -euo pipefail
cd "$(dirname "$0")/../.."

database=${1:?usage: beside-slow.sh DATABASE [SLOW-PATH] [SERVER]}
slow_path=${2:-/delivery-orders?q=%D9%85%D8%B3%D8%AA%D9%84%D9%85%20%D8%B1%D9%82%D9%85%2077}
server=${3:-build/server/dunvelo-server}
duration=${DURATION:-10}
cores=${CORES:-2-4}
wrk_cores=${WRK_CORES:-5-8}
: "${DUNVELO_DEMO_PASSWORD:?the demo password the database was seeded with}"

. bench/server/serve.sh
need_tools wrk sqlite3 curl taskset
[ -x "$server" ] || { echo "no server binary at $server (build it first: scripts/build.sh)" >&2; exit 1; }
data=$(mktemp -d)
server_pid=
trap stop_demo_server EXIT
chmod 700 "$data"
sqlite3 "$database" ".backup '$data/dunvelo.sqlite'"
port=$(free_port)
base="http://127.0.0.1:$port/api/v1"
taskset -c "$cores" "$server" --listen "127.0.0.1:$port" --data "$data" >"$data/server.log" 2>&1 &
server_pid=$!
wait_until_serving "$server_pid" "$data/server.log" "$base"

login=$(curl -fsS -H 'Content-Type: application/json' \
  -d "{\"email\":\"employee@dunvelo.test\",\"password\":\"$DUNVELO_DEMO_PASSWORD\"}" "$base/auth/login")
token=$(printf '%s' "$login" | sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p')
[ -n "$token" ] || { echo "sign-in failed: $login" >&2; exit 1; }

# wrk_result CONNECTIONS SECONDS PATH TOKEN: "requests/s p99-ms failed"
wrk_result() {
  DV_TOKEN=$4 taskset -c "$wrk_cores" wrk -t1 -c"$1" -d"$2s" --timeout 30s -s bench/server/request.lua "$base$3" |
    sed -n 's/^RESULT //p'
}

echo "$(sqlite3 "$data/dunvelo.sqlite" 'SELECT COUNT(*) FROM delivery_orders') delivery orders;" \
  "server on cores $cores, wrk on $wrk_cores, ${duration}s each; goal: /app-version p99 <= 5 ms beside the slow clients"
# row NAME RESULT: one line of the table
row() {
  local rps p99 failed
  read -r rps p99 failed <<<"$2"
  printf '%-46s %12s %10s %8s\n' "$1" "$rps" "$p99" "$failed"
}
row "run" "requests/s p99-ms failed"
wrk_result 1 1 "$slow_path" "$token" >/dev/null # warm-up
row "GET /app-version alone, 2 clients" "$(wrk_result 2 "$duration" /app-version "")"
row "slow request alone, 8 clients" "$(wrk_result 8 "$duration" "$slow_path" "$token")"
wrk_result 8 $((duration + 4)) "$slow_path" "$token" >"$data/slow.txt" &
slow_pid=$!
sleep 2
row "GET /app-version beside them, 2 clients" "$(wrk_result 2 "$duration" /app-version "")"
wait "$slow_pid"
row "  the slow request meanwhile" "$(cat "$data/slow.txt")"

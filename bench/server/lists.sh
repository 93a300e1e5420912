#!/usr/bin/env bash
# Staff lists, dashboards and three-year reports on a large database, and
# one-row writes while 16 CSV exports run: p99 and failed answers of each.
#
#   PASSWORD=... bench/server/lists.sh path/to/big.sqlite [path/to/dunvelo-server]
#
# The database is copied first (the server migrates the copy); PASSWORD is
# its demo accounts' password. The admin's two-step sign-in is turned off in
# the copy so the benchmark can sign in as the admin.
set -euo pipefail
cd "$(dirname "$0")/../.."

source_db=${1:?a database to copy}
server=${2:-build/server/dunvelo-server}
duration=${DURATION:-10}
connections=${CONNECTIONS:-16}
password=${PASSWORD:?the demo accounts password}

. bench/server/serve.sh
need_tools wrk sqlite3 curl
[ -x "$server" ] || { echo "no server binary at $server" >&2; exit 1; }

data=$(mktemp -d)
server_pid=
trap stop_demo_server EXIT
sqlite3 "$source_db" ".backup '$data/dunvelo.sqlite'"
sqlite3 "$data/dunvelo.sqlite" "UPDATE users SET two_step = 0 WHERE email = 'admin@dunvelo.test'"
port=$(free_port)
base="http://127.0.0.1:$port/api/v1"
started=$(date +%s.%N)
"$server" --listen "127.0.0.1:$port" --data "$data" >"$data/server.log" 2>&1 &
server_pid=$!
wait_until_serving "$server_pid" "$data/server.log" "$base"
echo "started (migrations included) in $(echo "$(date +%s.%N) - $started" | bc) s"

token_of() {
  curl -fsS -H 'Content-Type: application/json' -d "{\"email\":\"$1\",\"password\":\"$password\"}" \
    "$base/auth/login" | sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p'
}
employee=$(token_of employee@dunvelo.test)
admin=$(token_of admin@dunvelo.test)
[ -n "$employee" ] && [ -n "$admin" ] || { echo "sign-in failed" >&2; exit 1; }

last_page() {  # the last page of 20 of a list
  local total
  total=$(curl -fsS -H "Authorization: Bearer $2" "$base$1" | sed -n 's/.*"total":\([0-9]*\).*/\1/p')
  echo $(((total + 19) / 20))
}

measure() {
  local name=$1 path=$2 token=$3 line
  DV_TOKEN=$token timeout 60 wrk -t1 -c2 -d1s -s bench/server/request.lua "$base$path" >/dev/null
  line=$(DV_TOKEN=$token timeout $((duration + 60)) wrk -t2 -c"$connections" -d"${duration}s" --timeout 30s \
    --latency -s bench/server/request.lua "$base$path")
  read -r _ rps p99 failed <<<"$(grep '^RESULT' <<<"$line")"
  p50=$(awk '$1 == "50%" { print $2 }' <<<"$line")
  printf '%-44s %10s %10s %10s %7s\n' "$name" "$rps" "$p50" "$p99" "$failed"
  sleep 2  # what a slow endpoint left queued is not the next one's
}

orders=$(sqlite3 "$data/dunvelo.sqlite" 'SELECT count(*) FROM delivery_orders')
today=$(date -u +%F)
from=$(date -u -d "$today - 3 years + 1 day" +%F)
range="from=$from&to=$today"
echo "$orders delivery orders; wrk: $connections connections, ${duration}s per endpoint"
printf '%-44s %10s %10s %10s %7s\n' endpoint requests/s p50 p99 failed
measure "GET /payments" "/payments" "$employee"
measure "GET /payments?status=uploaded" "/payments?status=uploaded" "$employee"
measure "GET /payments?status=confirmed" "/payments?status=confirmed" "$employee"
measure "GET /payments (last page)" "/payments?page=$(last_page /payments "$employee")" "$employee"
measure "GET /audit-log" "/audit-log" "$admin"
measure "GET /audit-log (last page)" "/audit-log?page=$(last_page /audit-log "$admin")" "$admin"
measure "GET /users" "/users" "$employee"
measure "GET /users?status=pending" "/users?status=pending" "$employee"
measure "GET /users?role=driver" "/users?role=driver" "$employee"
measure "GET /vehicles" "/vehicles" "$employee"
measure "GET /solution-requests?status=submitted" "/solution-requests?status=submitted" "$employee"
measure "GET /fleet-requests?status=pending" "/fleet-requests?status=pending" "$employee"
measure "GET /dashboard" "/dashboard" "$employee"
measure "GET /me/dashboard (employee)" "/me/dashboard" "$employee"
measure "GET /me/dashboard (admin)" "/me/dashboard" "$admin"
for report in requests revenue commission; do
  measure "GET /reports/$report (3 years)" "/reports/$report?$range" "$employee"
done
measure "GET /reports/revenue (3 years, CSV)" "/reports/revenue?$range&format=csv" "$employee"

# One-row writes, one after another, while 16 connections export.
DV_TOKEN=$employee timeout $((duration + 60)) wrk -t2 -c16 -d"${duration}s" --timeout 30s -s bench/server/request.lua \
  "$base/reports/revenue?$range&format=csv" >"$data/exports.txt" &
exports=$!
sleep 1
writes=0
refused=0
end=$((SECONDS + duration - 2))
while [ $SECONDS -lt $end ]; do
  status=$(curl -s -o /dev/null -w '%{http_code}' -X POST -H "Authorization: Bearer $employee" \
    "$base/notifications/read-all")
  writes=$((writes + 1))
  [ "$status" -ge 500 ] && refused=$((refused + 1))
done
wait "$exports"
read -r _ rps p99 failed <<<"$(grep '^RESULT' "$data/exports.txt")"
echo "16 exports at once: $rps/s, p99 $p99 ms, $failed failed; $writes writes meanwhile, $refused answered 5xx"

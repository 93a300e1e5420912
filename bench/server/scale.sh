#!/usr/bin/env bash
# Scale benchmark: the server on databases of years of records (10 k, 100 k
# and 1 M delivery orders with everything in proportion), each staff list at
# page 1 and its last page, every filter the console sends, each search
# kind, a detail of each kind, both dashboards and each report over three
# years in JSON and CSV, beside GET /app-version (the ceiling), per size;
# then GET /app-version while 8 clients run the slowest request, writes
# during 16 concurrent CSV exports, the server's memory and the database's
# size. The goals are printed beside the figures, never asserted.
#
#   bench/server/scale.sh [path/to/dunvelo-server]   (default build/server/dunvelo-server)
#   SIZES="10000 100000" DURATION=3 CONNECTIONS=16 THREADS=2 SERVER_CPUS=2-4 CLIENT_CPUS=5-8 REBUILD=1 \
#     bench/server/scale.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

server=${1:-build/server/dunvelo-server}
sizes=${SIZES:-10000 100000 1000000}
duration=${DURATION:-3}
connections=${CONNECTIONS:-16}
threads=${THREADS:-2}
cache_dir=${CACHE:-build/scale}
slow=${SLOW:-1}        # seconds: a request slower than this is timed one at a time
export SERVER_CPUS=${SERVER_CPUS:-2-4}
client_cpus=${CLIENT_CPUS:-5-8}

. bench/server/serve.sh
need_tools wrk sqlite3 curl taskset
mkdir -p "$cache_dir"
results=$(mktemp)
paths=$(mktemp)
data=''
server_pid=''
run=''
cleanup() {
  stop_demo_server
  [ -n "$run" ] && rm -rf "$run"
  rm -f "$results" "$paths"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mib() { echo $(( ($(stat -c %s "$1" 2>/dev/null || echo 0) + 524287) / 1048576 )); }

# build N: the cached database of N orders (dir $cache_dir/scale-N.d keeps
# its stored files, keys, demo password and reference day).
build() {
  local n=$1 db=$cache_dir/scale-$1.sqlite keep=$cache_dir/scale-$1.d started t0
  started=$(date +%s.%N)
  rm -rf "$db" "$keep"
  start_demo_server "$server" scale
  trap cleanup EXIT  # start_demo_server's own trap would leave a run's copy behind
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
  # The reference day: records spread over the three years before it. The
  # server's clock is real, so "recent" means the days before the build.
  t0=$(date -u -d 'today 00:00' +%s)
  sqlite3 "$data/dunvelo.sqlite" ".parameter set :n $n" ".parameter set :t0 $t0" ".read bench/server/scale.sql"
  local integrity foreign
  integrity=$(sqlite3 "$data/dunvelo.sqlite" 'PRAGMA integrity_check')
  foreign=$(sqlite3 "$data/dunvelo.sqlite" 'PRAGMA foreign_key_check' | head -5)
  [ "$integrity" = ok ] || { echo "integrity check failed at $n: $integrity" >&2; exit 1; }
  [ -z "$foreign" ] || { echo "foreign key check failed at $n: $foreign" >&2; exit 1; }
  mkdir -p "$keep"
  mv "$data/dunvelo.sqlite" "$db"
  cp -r "$data/files" "$data"/*.key "$keep/"
  printf '%s\n' "$DUNVELO_DEMO_PASSWORD" >"$keep/password"
  chmod 600 "$keep/password"
  echo "$t0" >"$keep/day"
  stop_demo_server
  printf 'built %s orders in %.0f s: %s MiB\n' "$n" "$(echo "$(date +%s.%N) - $started" | bc)" "$(mib "$db")"
}

# One request at one size: a first answer, then wrk for DURATION, or, when
# the first took longer than SLOW seconds, two more one at a time (p99 is the
# slowest of the three). Adds "size name rps p50 p99 failed goal" to $results.
measure() {
  local n=$1 goal=$2 name=$3 path=$4 token=$5 first code rps p50 p99 failed mode=wrk
  # The slow requests wrk left in flight would count against this one.
  wait_idle
  read -r code first < <(curl -s -o /dev/null -w '%{http_code} %{time_total}\n' --max-time 180 \
    ${token:+-H "Authorization: Bearer $token"} -H 'Accept-Language: ar' "$base$path" || echo "000 180")
  if [ "$mode" = wrk ] && ! awk -v t="$first" -v s="$slow" 'BEGIN { exit !(t > s) }'; then
    local line
    line=$(DV_TOKEN=$token timeout $((duration + 60)) taskset -c "$client_cpus" \
      wrk -t"$threads" -c"$connections" -d"${duration}s" --timeout 30s -s bench/server/request.lua "$base$path" |
      grep '^RESULT' || echo "RESULT 0 0 1 0")
    read -r _ rps p99 failed p50 <<<"$line"
    [[ $code == 2* ]] || failed=$((failed + 1))
    # No answer within the run: wrk has no latency to give, so time it alone.
    if [ "$rps" = 0 ]; then mode=seq; wait_idle; fi
  else
    mode=seq
  fi
  if [ "$mode" = seq ]; then
    local times=("$first") fails=0 t c
    [[ $code == 2* ]] || fails=1
    for _ in 1 2; do
      read -r c t < <(curl -s -o /dev/null -w '%{http_code} %{time_total}\n' --max-time 180 \
        ${token:+-H "Authorization: Bearer $token"} -H 'Accept-Language: ar' "$base$path" || echo "000 180")
      [[ $c == 2* ]] || fails=$((fails + 1))
      times+=("$t")
    done
    read -r rps p50 p99 < <(printf '%s\n' "${times[@]}" | sort -g |
      awk '{ t[NR] = $1; sum += $1 } END { printf "%.2f %.2f %.2f\n", NR / sum, t[2] * 1000, t[3] * 1000 }')
    failed=$fails
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$n" "$name" "$rps" "$p50" "$p99" "$failed" "$goal" "$mode" >>"$results"
  printf '%s\t%s\t%s\n' "$name" "$path" "$token" >>"$paths"
  row "$name" "$rps" "$p50" "$p99" "$failed" "$goal" "$mode"
}

# goal_of GOAL P99 FAILED: the goal and whether this row meets it.
goal_text() {
  local goal=$1 p99=$2 failed=$3
  case $goal in
    list) awk -v p="$p99" 'BEGIN { printf "p99<=50ms %s", (p <= 50 ? "met" : "NOT met") }' ;;
    dash) awk -v p="$p99" 'BEGIN { printf "p99<=100ms %s", (p <= 100 ? "met" : "NOT met") }' ;;
    report) awk -v p="$p99" -v f="$failed" 'BEGIN { printf "p99<=500ms,0 failed %s", (p <= 500 && f == 0 ? "met" : "NOT met") }' ;;
    *) printf -- '-' ;;
  esac
}

row() {
  printf '%-56s %9s %10s %10s %7s %5s  %s\n' "$1" "$2" "$3" "$4" "$5" "$7" "$(goal_text "$6" "$4" "$5")"
}

# last_page PATH TOKEN: the number of PATH's last page, from its first page's meta.
last_page() {
  curl -fsS -H "Authorization: Bearer $2" "$base$1" | sed -n 's/.*"meta":{\([^}]*\)}.*/\1/p' |
    awk -F'[:,]' '{ for (i = 1; i < NF; i += 2) m[$i] = $(i + 1) } END {
      p = int((m["\"total\""] + m["\"per_page\""] - 1) / m["\"per_page\""]); print (p < 1 ? 1 : p) }'
}

# list N PATH TOKEN [NAME]: page 1 and the last page of a paged list.
list() {
  local n=$1 path=$2 token=$3 sep last
  sep='?'
  [[ $path == *\?* ]] && sep='&'
  last=$(last_page "$path" "$token")
  measure "$n" list "GET $path (page 1)" "$path" "$token"
  measure "$n" list "GET $path (last page of $last)" "$path${sep}page=$last" "$token"
}

one_size() {
  local n=$1 db=$cache_dir/scale-$1.sqlite keep=$cache_dir/scale-$1.d
  if [ "${REBUILD:-}" = 1 ] || [ ! -f "$db" ] || [ ! -f "$keep/password" ]; then build "$n"; fi
  run=$(mktemp -d "$cache_dir/run.XXXXXX")
  cp "$db" "$run/dunvelo.sqlite"
  cp -r "$keep/files" "$keep"/*.key "$run/"
  DUNVELO_DEMO_PASSWORD=$(cat "$keep/password")
  local t0
  t0=$(cat "$keep/day")
  s() { sqlite3 "$run/dunvelo.sqlite" "$1"; }
  local counts order rental fleet quote solution vehicle number phone name email user_phone plate reference note_order
  counts="$(s "SELECT (SELECT count(*) FROM delivery_orders) || ' delivery orders, ' ||
    (SELECT count(*) FROM rentals) || ' rentals, ' || (SELECT count(*) FROM users) || ' accounts, ' ||
    (SELECT count(*) FROM vehicles) || ' vehicles, ' || (SELECT count(*) FROM fleet_requests) || ' fleet requests, ' ||
    (SELECT count(*) FROM quote_requests) || ' quote requests, ' || (SELECT count(*) FROM solutions) || ' solutions, ' ||
    (SELECT count(*) FROM charges) || ' charges, ' || (SELECT count(*) FROM payments) || ' receipts, ' ||
    (SELECT count(*) FROM earnings) || ' earnings, ' || (SELECT count(*) FROM notifications) || ' notifications, ' ||
    (SELECT count(*) FROM audit_log) || ' audit entries, ' || (SELECT count(*) FROM delivery_history) || ' order history'")"
  # Middle of the history, so neither end of an index answers by luck.
  order=$(s "SELECT id FROM delivery_orders WHERE status = 'delivered' ORDER BY number LIMIT 1 OFFSET (SELECT count(*) / 2 FROM delivery_orders WHERE status = 'delivered')")
  number=$(s "SELECT number FROM delivery_orders WHERE id = '$order'")
  phone=$(s "SELECT recipient_phone FROM delivery_orders WHERE id = '$order'")
  name=$(s "SELECT recipient_name FROM delivery_orders WHERE id = '$order'")
  rental=$(s "SELECT id FROM rentals WHERE status = 'completed' ORDER BY number LIMIT 1 OFFSET (SELECT count(*) / 2 FROM rentals WHERE status = 'completed')")
  fleet=$(s "SELECT id FROM fleet_requests WHERE status = 'approved' ORDER BY number DESC LIMIT 1")
  quote=$(s "SELECT id FROM quote_requests WHERE status = 'awarded' ORDER BY number DESC LIMIT 1")
  solution=$(s "SELECT id FROM solutions WHERE status = 'completed' ORDER BY number DESC LIMIT 1")
  vehicle=$(s "SELECT id FROM vehicles WHERE approval = 'approved' AND owner_id IS NOT NULL ORDER BY id DESC LIMIT 1")
  user=$(s "SELECT id FROM users WHERE id LIKE 'SCALEUSER%' ORDER BY id LIMIT 1 OFFSET (SELECT count(*) / 2 FROM users WHERE id LIKE 'SCALEUSER%')")
  email=$(s "SELECT email FROM users WHERE id = '$user'")
  user_phone=$(s "SELECT phone FROM users WHERE id = '$user'")
  plate=$(s "SELECT plate FROM vehicles WHERE id = '$vehicle'")
  reference=$(s "SELECT reference FROM payments WHERE status = 'confirmed' ORDER BY id LIMIT 1 OFFSET (SELECT count(*) / 2 FROM payments WHERE status = 'confirmed')")
  note_order=$(s "SELECT id FROM delivery_orders ORDER BY number DESC LIMIT 1")
  q() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n' | sed 's/\(..\)/%\1/g'; }

  start_server_on "$server" "$run"
  local admin employee
  admin=$(sign_in admin@dunvelo.test)
  employee=$(sign_in employee@dunvelo.test)
  local from to
  from=$(date -u -d "@$((t0 - 94608000 + 86400))" +%F)
  to=$(date -u -d "@$t0" +%F)

  echo
  echo "== $n delivery orders: $counts"
  echo "database $(mib "$run/dunvelo.sqlite") MiB; records over the 3 years before $to; server on cores $SERVER_CPUS," \
    "wrk on $client_cpus: $threads threads, $connections connections, ${duration}s per request"
  printf '%-56s %9s %10s %10s %7s %5s  %s\n' "request" "req/s" "p50 ms" "p99 ms" "failed" "how" "goal (at 1 M orders)"
  measure "$n" ceiling "GET /app-version (ceiling)" "/app-version" ""

  # Staff lists, page 1 and the last page.
  list "$n" /delivery-orders "$employee"
  list "$n" /rentals "$employee"
  list "$n" /fleet-requests "$employee"
  list "$n" /quote-requests "$employee"
  list "$n" /solution-requests "$employee"
  list "$n" /vehicles "$employee"
  list "$n" /users "$employee"
  list "$n" /payments "$employee"
  list "$n" /notifications "$employee"
  list "$n" /content/messages "$employee"
  list "$n" /payouts "$admin"
  list "$n" /audit-log "$admin"
  measure "$n" list "GET /payouts/balances" "/payouts/balances" "$admin"

  # The filters the console's list screens send.
  local v
  for v in pending_payment available taken processing shipped delivered cancelled; do
    measure "$n" list "GET /delivery-orders?status=$v" "/delivery-orders?page=1&status=$v" "$employee"
  done
  measure "$n" list "GET /delivery-orders?unclaimed=1" "/delivery-orders?page=1&unclaimed=1" "$employee"
  measure "$n" list "GET /delivery-orders?reports=1" "/delivery-orders?page=1&reports=1" "$employee"
  for v in requested confirmed active completed cancelled; do
    measure "$n" list "GET /rentals?status=$v" "/rentals?page=1&status=$v" "$employee"
  done
  for v in pending processing found not_found approved rejected; do
    measure "$n" list "GET /fleet-requests?status=$v" "/fleet-requests?page=1&status=$v" "$employee"
  done
  measure "$n" list "GET /fleet-requests?overdue=1" "/fleet-requests?page=1&overdue=1" "$employee"
  for v in submitted open awarded closed; do
    measure "$n" list "GET /quote-requests?status=$v" "/quote-requests?page=1&status=$v" "$employee"
  done
  for v in submitted pricing offered accepted declined payment_confirmed in_progress completed; do
    measure "$n" list "GET /solution-requests?status=$v" "/solution-requests?page=1&status=$v" "$employee"
  done
  for v in under_review approved rejected; do
    measure "$n" list "GET /vehicles?approval=$v" "/vehicles?page=1&approval=$v" "$employee"
  done
  for v in organization driver vehicle_partner supplier employee; do
    measure "$n" list "GET /users?role=$v" "/users?page=1&role=$v" "$employee"
  done
  measure "$n" list "GET /users?role=organization&organization_type=company" \
    "/users?page=1&role=organization&organization_type=company" "$employee"
  for v in pending active suspended rejected; do
    measure "$n" list "GET /users?status=$v" "/users?page=1&status=$v" "$employee"
  done
  for v in uploaded confirmed rejected; do
    measure "$n" list "GET /payments?status=$v" "/payments?page=1&status=$v" "$employee"
  done

  # Each search kind.
  measure "$n" list "GET /delivery-orders?q=<number>" "/delivery-orders?page=1&q=$number" "$employee"
  measure "$n" list "GET /delivery-orders?q=<phone>" "/delivery-orders?page=1&q=$(q "$phone")" "$employee"
  measure "$n" list "GET /delivery-orders?q=<name>" "/delivery-orders?page=1&q=$(q "$name")" "$employee"
  measure "$n" list "GET /users?q=<name>" "/users?page=1&q=$(q "$(s "SELECT name FROM users WHERE id = '$user'")")" "$employee"
  measure "$n" list "GET /users?q=<email>" "/users?page=1&q=$(q "$email")" "$employee"
  measure "$n" list "GET /users?q=<phone>" "/users?page=1&q=$(q "$user_phone")" "$employee"
  measure "$n" list "GET /vehicles?q=<plate>" "/vehicles?page=1&q=$(q "$plate")" "$employee"
  measure "$n" list "GET /payments?reference=<reference>" "/payments?page=1&reference=$(q "$reference")" "$employee"

  # A detail of each kind.
  measure "$n" detail "GET /delivery-orders/{id}" "/delivery-orders/$order" "$employee"
  measure "$n" detail "GET /rentals/{id}" "/rentals/$rental" "$employee"
  measure "$n" detail "GET /fleet-requests/{id}" "/fleet-requests/$fleet" "$employee"
  measure "$n" detail "GET /quote-requests/{id}" "/quote-requests/$quote" "$employee"
  measure "$n" detail "GET /solution-requests/{id}" "/solution-requests/$solution" "$employee"
  measure "$n" detail "GET /vehicles/{id}" "/vehicles/$vehicle" "$employee"

  # Dashboards and the reports over three years.
  measure "$n" dash "GET /dashboard (staff work)" "/dashboard" "$employee"
  measure "$n" dash "GET /me/dashboard (employee)" "/me/dashboard" "$employee"
  measure "$n" dash "GET /me/dashboard (admin)" "/me/dashboard" "$admin"
  for v in requests revenue commission owed; do
    measure "$n" report "GET /reports/$v (3 years)" "/reports/$v?from=$from&to=$to" "$admin"
    measure "$n" report "GET /reports/$v (3 years, CSV)" "/reports/$v?from=$from&to=$to&format=csv" "$admin"
  done

  locked_writes "$n" "$employee" "$admin" "$note_order" "$from" "$to"
  stalled_ceiling "$n"

  local status
  status=$(cat "/proc/$server_pid/status")
  printf 'server memory: peak %s MiB, resident at end %s MiB; database %s MiB, WAL %s MiB\n' \
    $(( $(awk '/^VmHWM/ { print $2 }' <<<"$status") / 1024 )) $(( $(awk '/^VmRSS/ { print $2 }' <<<"$status") / 1024 )) \
    "$(mib "$run/dunvelo.sqlite")" "$(mib "$run/dunvelo.sqlite-wal")"
  printf '%s\tmemory\t%s\n' "$n" $(( $(awk '/^VmHWM/ { print $2 }' <<<"$status") / 1024 )) >>"$results"
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
  rm -rf "$run"
  run=
}

# loop COMMAND...: COMMAND again and again (its output, the answer's status,
# added to $dir/answers.PID); ended by TERM, which ends the request in flight too.
loop() {
  local request=
  trap '[ -n "$request" ] && kill "$request" 2>/dev/null; exit 0' TERM
  while :; do
    "$@" >>"$dir/answers.$BASHPID" 2>/dev/null &
    request=$!
    wait "$request" || true
  done
}

# 16 clients export the 3-year revenue CSV in a loop while one client adds
# staff notes (one-row writes) one after the other for DURATION seconds.
locked_writes() {
  local n=$1 employee=$2 admin=$3 order=$4 from=$5 to=$6 dir pids=() codes writes errors
  dir=$(mktemp -d)
  for _ in $(seq 16); do
    loop curl -s -o /dev/null -w '%{http_code}\n' --max-time 120 -H "Authorization: Bearer $admin" \
      "$base/reports/revenue?from=$from&to=$to&format=csv" &
    pids+=($!)
  done
  sleep 1
  local end=$((SECONDS + duration))
  while [ $SECONDS -lt $end ]; do
    curl -s -o /dev/null -w '%{http_code}\n' --max-time 60 -H "Authorization: Bearer $employee" \
      -H 'Content-Type: application/json' -H "Idempotency-Key: $(cat /proc/sys/kernel/random/uuid)" \
      -d '{"body":"اتصلنا بالمستلم"}' "$base/delivery-orders/$order/notes" >>"$dir/writes" || echo 000 >>"$dir/writes"
  done
  kill "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  writes=$(wc -l <"$dir/writes")
  codes=$(grep -c '^500' "$dir/writes" || true)
  cat "$dir"/answers.* >"$dir/exports.codes" 2>/dev/null || true
  errors=$(grep -vc '^2' "$dir/exports.codes" || true)
  printf '%-56s %s of %s writes answered 500 (%s other failures); exports: %s answers, %s failed  goal: 0 answers of 500 %s\n' \
    "writes during 16 CSV exports" "$codes" "$writes" "$(( $(grep -vc '^2' "$dir/writes" || true) - codes ))" \
    "$(wc -l <"$dir/exports.codes")" "$errors" "$([ "$codes" = 0 ] && echo met || echo 'NOT met')"
  printf '%s\twrites500\t%s\t%s\n' "$n" "$codes" "$writes" >>"$results"
  rm -rf "$dir"
  wait_idle
}

# Waits (up to 3 minutes) until the requests the clients left behind are done.
wait_idle() {
  for _ in $(seq 180); do
    local t
    t=$(curl -s -o /dev/null -w '%{time_total}' --max-time 5 "$base/app-version" || echo 5)
    awk -v t="$t" 'BEGIN { exit !(t < 0.05) }' && return 0
    sleep 1
  done
}

# GET /app-version from wrk while 8 clients run the slowest request of this size.
stalled_ceiling() {
  local n=$1 slowest path token pids=() dir
  dir=$(mktemp -d)
  slowest=$(awk -F'\t' -v n="$n" '$1 == n && $8 != "" && $2 !~ /app-version|CSV/ { if ($4 + 0 > max) { max = $4 + 0; s = $2 } } END { print s }' "$results")
  path=$(awk -F'\t' -v s="$slowest" '$1 == s { print $2 }' "$paths" | tail -1)
  token=$(awk -F'\t' -v s="$slowest" '$1 == s { print $3 }' "$paths" | tail -1)
  for _ in $(seq 8); do
    loop curl -s -o /dev/null -w '%{http_code}\n' --max-time 120 -H "Authorization: Bearer $token" "$base$path" &
    pids+=($!)
  done
  sleep 1
  # One probe after the other, each timed to its answer however late, so a
  # probe held behind the slow requests counts in full.
  local end=$((SECONDS + duration)) p50 p99 failed count
  while [ $SECONDS -lt $end ]; do
    curl -s -o /dev/null -w '%{http_code} %{time_total}\n' --max-time 60 "$base/app-version" >>"$dir/probes" || true
  done
  kill "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  read -r count failed p50 p99 < <(sort -k2 -g "$dir/probes" | awk '{ t[NR] = $2 * 1000; if ($1 !~ /^2/) f++ }
    END { i = int(NR * 0.99 + 0.999); printf "%d %d %.2f %.2f\n", NR, f, t[int((NR + 1) / 2)], t[i < 1 ? 1 : i] }')
  printf '%-56s p50 %s ms, p99 %s ms of %s probes, %s failed  goal: p99<=5ms %s\n' \
    "GET /app-version beside 8 × the slowest" "$p50" "$p99" "$count" "$failed" \
    "$(awk -v p="$p99" 'BEGIN { print (p <= 5 ? "met" : "NOT met") }')"
  echo "  (the slowest request: $slowest; $(cat "$dir"/answers.* 2>/dev/null | wc -l) of its answers came meanwhile)"
  rm -rf "$dir"
  printf '%s\tstall\t%s\t%s\n' "$n" "$p99" "$slowest" >>"$results"
  wait_idle
}

# The p50 of each request at each size, its growth from the smallest size to
# the largest (goal: at most 2x) and whether the largest meets its goal.
summary() {
  echo
  echo "== summary: p50 ms per size; growth = p50 at the largest size / at the smallest (goal <= 2x)"
  awk -F'\t' -v sizes="$sizes" '
    BEGIN { k = split(sizes, size, " ") }
    $8 != "" { sub(/ of [0-9]+\)$/, ")", $2); p50[$2, $1] = $4 ($8 == "seq" ? "s" : ""); p99[$2, $1] = $5; failed[$2, $1] = $6; goal[$2] = $7; if (!($2 in seen)) { seen[$2] = 1; order[++m] = $2 } }
    $2 == "stall" { stall[$1] = $3 } $2 == "writes500" { w[$1] = $3 "/" $4 } $2 == "memory" { mem[$1] = $3 }
    END {
      printf "%-56s", "request"; for (i = 1; i <= k; i++) printf " %10s", size[i]; printf " %8s  %s\n", "growth", "goal at " size[k]
      for (j = 1; j <= m; j++) {
        r = order[j]; printf "%-56s", r
        for (i = 1; i <= k; i++) printf " %10s", ((r, size[i]) in p50 ? p50[r, size[i]] : "-")
        a = p50[r, size[1]] + 0; b = p50[r, size[k]] + 0
        g = (a > 0 ? b / a : 0); printf " %7.1fx%s", g, (k > 1 && g > 2 ? "!" : " ")
        last = size[k]; q = p99[r, last] + 0; f = failed[r, last] + 0
        if (goal[r] == "list") printf "  p99 %s ms <= 50: %s", p99[r, last], (q <= 50 ? "met" : "NOT met")
        else if (goal[r] == "dash") printf "  p99 %s ms <= 100: %s", p99[r, last], (q <= 100 ? "met" : "NOT met")
        else if (goal[r] == "report") printf "  p99 %s ms <= 500, %d failed: %s", p99[r, last], f, (q <= 500 && f == 0 ? "met" : "NOT met")
        printf "\n"
      }
      printf "%-56s", "GET /app-version p99 beside 8 × the slowest (<= 5)"; for (i = 1; i <= k; i++) printf " %10s", stall[size[i]]; printf "\n"
      printf "%-56s", "writes answered 500 during 16 CSV exports (0)"; for (i = 1; i <= k; i++) printf " %10s", w[size[i]]; printf "\n"
      printf "%-56s", "server peak memory MiB"; for (i = 1; i <= k; i++) printf " %10s", mem[size[i]]; printf "\n"
    }' "$results"
  echo "(\"!\": grew more than 2x; \"s\" and \"seq\" rows: slower than ${slow}s, timed as three requests one at a time, p99 the"
  echo " slowest, without the queueing of wrk's $connections connections: compare them with seq rows only)"
}

for n in $sizes; do one_size "$n"; done
summary

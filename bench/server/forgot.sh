#!/usr/bin/env bash
# Password-forgot answer times: for addresses with a confirmed account
# (each gets a link mailed) and for addresses without one. The two must not
# tell apart; the figures are printed, never asserted.
#
#   bench/server/forgot.sh [path/to/dunvelo-server]   (default build/server/dunvelo-server)
#   ASKS=200 bench/server/forgot.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

server=${1:-build/server/dunvelo-server}
asks=${ASKS:-200}

. bench/server/serve.sh
need_tools sqlite3 curl awk
start_demo_server "$server" bench

# One confirmed account per ask, so none reaches the hourly link limit
# (which would skip the mail and time the cheaper path).
add_bench_companies "$asks"

# forgot EMAIL: the answer's time in milliseconds (curl's time to the whole answer).
forgot() {
  curl -fsS -o /dev/null -w '%{time_total}\n' -H 'Content-Type: application/json' \
    -d "{\"email\":\"$1\"}" "$base/auth/password/forgot" | awk '{ printf "%.3f\n", $1 * 1000 }'
}

# summary NAME FILE: median, mean and slowest of the times in FILE.
summary() {
  sort -n "$2" | awk -v name="$1" '{ t[NR] = $1; sum += $1 }
    END { printf "%-22s %8d %10.3f %10.3f %10.3f\n", name, NR, t[int((NR + 1) / 2)], sum / NR, t[NR] }'
}

forgot warm-up@nowhere.test >/dev/null
# Interleaved, so both kinds see the same state of the machine.
for n in $(seq "$asks"); do
  forgot "bench$n@dunvelo.test" >>"$data/account.txt"
  forgot "nobody$n@nowhere.test" >>"$data/none.txt"
done

mailed=$(sqlite3 "$data/dunvelo.sqlite" "SELECT COUNT(*) FROM outbox WHERE to_email LIKE 'bench%'")
echo "dunvelo-server on 127.0.0.1:$port: $asks asks of each kind, $mailed links mailed"
printf '%-22s %8s %10s %10s %10s\n' "address" "asks" "median ms" "mean ms" "max ms"
summary "with an account" "$data/account.txt"
summary "without an account" "$data/none.txt"

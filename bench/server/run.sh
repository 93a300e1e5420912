#!/usr/bin/env bash
# Server benchmark: requests per second and p99 latency of GET /notifications
# and GET /me on a database of realistic size, beside GET /app-version (the
# framework's ceiling), all in one run on loopback.
#
#   bench/server/run.sh [path/to/dunvelo-server]   (default build/server/dunvelo-server)
#   DURATION=10 CONNECTIONS=16 THREADS=2 bench/server/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

server=${1:-build/server/dunvelo-server}
duration=${DURATION:-10}
connections=${CONNECTIONS:-16}
threads=${THREADS:-2}
extra_notifications=${NOTIFICATIONS:-5000}
extra_users=${USERS:-40}

[ -x "$server" ] || { echo "no server binary at $server (build it first: scripts/build.sh)" >&2; exit 1; }
for tool in wrk sqlite3 curl; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done

data=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$data"
}
trap cleanup EXIT

. bench/server/serve.sh
port=$(free_port)
base="http://127.0.0.1:$port/api/v1"

export DUNVELO_DEMO_PASSWORD="bench-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
"$server" --listen "127.0.0.1:$port" --data "$data" --demo >"$data/server.log" 2>&1 &
server_pid=$!
wait_until_serving "$server_pid" "$data/server.log" "$base"

# Realistic size: dozens of customer accounts with their own notifications,
# and thousands for the benchmark user. Fixed SQL text, no outside input.
sqlite3 "$data/dunvelo.sqlite" <<SQL
.timeout 5000
WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $extra_users)
INSERT INTO users (id, name, email, role, organization_type, status, email_verified, locale, password_hash)
SELECT printf('BENCHUSER%017d', n), 'Bench company ' || n, 'bench' || n || '@dunvelo.test',
       'organization', 'company', 'active', 1, 'ar', password_hash
FROM seq, users WHERE users.email = 'org@dunvelo.test';

WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 100)
INSERT INTO notifications (user_id, title_ar, title_en, body_ar, body_en, link, read_at, created_at)
SELECT users.id, 'تم تأكيد الدفع', 'Payment confirmed', 'أكّدنا دفعتك للطلب #' || n || '.',
       'We confirmed your payment for order #' || n || '.', '/orders',
       CASE WHEN n % 3 = 0 THEN NULL ELSE unixepoch() END, unixepoch()
FROM seq, users WHERE users.id LIKE 'BENCHUSER%';

WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $extra_notifications)
INSERT INTO notifications (user_id, title_ar, title_en, body_ar, body_en, link, read_at, created_at)
SELECT users.id, 'طلب توصيل جديد', 'New delivery order',
       'الطلب #' || n || ' من الخرطوم إلى بورتسودان في انتظار سائق.',
       'Order #' || n || ' from Khartoum to Port Sudan is waiting for a driver.', '/admin/orders',
       CASE WHEN n % 4 = 0 THEN NULL ELSE unixepoch() END, unixepoch()
FROM seq, users WHERE users.email = 'employee@dunvelo.test';
SQL

login=$(curl -fsS -H 'Content-Type: application/json' \
  -d "{\"email\":\"employee@dunvelo.test\",\"password\":\"$DUNVELO_DEMO_PASSWORD\"}" "$base/auth/login")
token=$(printf '%s' "$login" | sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p')
[ -n "$token" ] || { echo "sign-in failed: $login" >&2; exit 1; }

users=$(sqlite3 "$data/dunvelo.sqlite" 'SELECT COUNT(*) FROM users')
mine=$(sqlite3 "$data/dunvelo.sqlite" \
  "SELECT COUNT(*) FROM notifications JOIN users ON users.id = user_id WHERE email = 'employee@dunvelo.test'")
all=$(sqlite3 "$data/dunvelo.sqlite" 'SELECT COUNT(*) FROM notifications')

# One endpoint: a short warm-up, then the measured run.
measure() {
  local name=$1 path=$2 token=$3
  DV_TOKEN=$token timeout 60 wrk -t1 -c2 -d1s -s bench/server/request.lua "$base$path" >/dev/null
  local line
  line=$(DV_TOKEN=$token timeout $((duration + 30)) \
    wrk -t"$threads" -c"$connections" -d"${duration}s" -s bench/server/request.lua "$base$path" | grep '^RESULT')
  read -r _ rps p99 failed <<<"$line"
  printf '%-34s %12s %12s %8s\n' "$name" "$rps" "$p99" "$failed"
}

echo "dunvelo-server on 127.0.0.1:$port: $users users, $all notifications ($mine of the signed-in user)"
echo "wrk: $threads threads, $connections connections, ${duration}s per endpoint"
printf '%-34s %12s %12s %8s\n' "endpoint" "requests/s" "p99 ms" "failed"
measure "GET /app-version (ceiling)" "/app-version" ""
measure "GET /notifications (page 1 of 20)" "/notifications" "$token"
measure "GET /notifications?page=100" "/notifications?page=100" "$token"
measure "GET /me" "/me" "$token"

#!/usr/bin/env bash
# Soak: a mixed staff workload (lists, details, orders created, receipts
# uploaded and decided, drivers assigned, orders delivered) first at its
# ceiling for CEILING seconds (closed loop), then for SECONDS at half that
# rate on a fixed arrival schedule (open loop), against a fresh demo database.
# Prints throughput, latency (p50, p99, max), unexpected answers and the
# database's size with its WAL before and after.
#
#   bench/server/soak.sh [seconds] [path/to/dunvelo-server]   (default 300, build/server/dunvelo-server)
#   CEILING=20 CONNECTIONS=16 CREATES_PER_MINUTE=30 bench/server/soak.sh 1800 /tmp/build-release/server/dunvelo-server
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-300}
server=${2:-build/server/dunvelo-server}
ceiling=${CEILING:-20}
connections=${CONNECTIONS:-16}
creates_per_minute=${CREATES_PER_MINUTE:-30}

. bench/server/serve.sh
need_tools node sqlite3 curl
# Drivers carry up to 20 orders at once, so assigning seldom waits for a delivery.
start_demo_server "$server" soak --setting driver_max_active=20

kib() { [ -f "$1" ] && echo $(( ($(stat -c %s "$1") + 1023) / 1024 )) || echo 0; }
database_size() {
  local main wal
  main=$(kib "$data/dunvelo.sqlite")
  wal=$(kib "$data/dunvelo.sqlite-wal")
  echo "$((main + wal)) KiB (database $main KiB, WAL $wal KiB; stored files $(du -sk "$data/files" 2>/dev/null | cut -f1 || echo 0) KiB)"
}

drivers=$(sqlite3 -json "$data/dunvelo.sqlite" "
  SELECT p.user_id AS id, p.delivery_category AS category,
         (SELECT count(*) FROM delivery_orders o WHERE o.driver_id = p.user_id
            AND o.status IN ('taken', 'processing', 'shipped') AND o.deleted_at IS NULL) AS active
  FROM driver_profiles p JOIN users u ON u.id = p.user_id
  WHERE u.status = 'active' AND u.deleted_at IS NULL AND p.delivery_category IS NOT NULL")

echo "dunvelo-server on 127.0.0.1:$port; $connections connections; ceiling ${ceiling}s, then ${seconds}s at half, $creates_per_minute orders created a minute"
echo "size at start: $(database_size)"
node bench/server/soak.mjs "$base" "$DUNVELO_DEMO_PASSWORD" "$ceiling" "$seconds" "$connections" "$drivers" "$creates_per_minute"
echo "size at end: $(database_size)"
kill -0 "$server_pid" 2>/dev/null || { echo "the server stopped during the run" >&2; cat "$data/server.log" >&2; exit 1; }

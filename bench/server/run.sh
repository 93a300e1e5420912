#!/usr/bin/env bash
# Server benchmark: requests per second and p99 latency of GET /notifications,
# GET /me and the delivery order list and detail on a database of realistic
# size, beside GET /app-version (the framework's ceiling), all in one run on
# loopback.
#
#   bench/server/run.sh [path/to/dunvelo-server]   (default build/server/dunvelo-server)
#   DURATION=10 CONNECTIONS=16 THREADS=2 ORDERS=10000 bench/server/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

server=${1:-build/server/dunvelo-server}
duration=${DURATION:-10}
connections=${CONNECTIONS:-16}
threads=${THREADS:-2}
extra_notifications=${NOTIFICATIONS:-5000}
extra_users=${USERS:-40}
extra_orders=${ORDERS:-10000}

. bench/server/serve.sh
need_tools wrk sqlite3 curl
start_demo_server "$server" bench

# Realistic size: dozens of customer accounts with their own notifications,
# and thousands for the benchmark user. Fixed SQL text, no outside input.
add_bench_companies "$extra_users"
sqlite3 "$data/dunvelo.sqlite" <<SQL
.timeout 5000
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

-- Delivery orders of the bench companies in every status and category,
-- each with its charge and two history entries; drivers from the demo.
BEGIN;
WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $extra_orders)
INSERT INTO delivery_orders (id, number, organization_id, driver_id, status, category, weight_kg, content,
  quantity, pickup_lat, pickup_lng, pickup_address, dropoff_lat, dropoff_lng, dropoff_address, recipient_name,
  recipient_phone, notes, distance_km, fee, driver_report, created_by, created_at)
SELECT printf('BENCHORDER%016d', n), 100000 + n, printf('BENCHUSER%017d', 1 + n % $extra_users),
       CASE WHEN n % 7 IN (2, 3, 4, 5) THEN
         (SELECT user_id FROM driver_profiles WHERE delivery_category = c.code ORDER BY user_id LIMIT 1)
       END,
       CASE n % 7 WHEN 0 THEN 'pending_payment' WHEN 1 THEN 'available' WHEN 2 THEN 'taken'
         WHEN 3 THEN 'processing' WHEN 4 THEN 'shipped' WHEN 5 THEN 'delivered' ELSE 'cancelled' END,
       c.code, 1 + n % 19, 'package', 1 + n % 5,
       15.5 + (n % 100) / 1000.0, 32.5 + (n % 37) / 1000.0, 'الخرطوم، شارع ' || (n % 60),
       14.4 + (n % 50) / 1000.0, 33.5 + (n % 23) / 1000.0, 'ود مدني، حي ' || (n % 40),
       'مستلم رقم ' || n, printf('+2499%08d', n), CASE WHEN n % 3 = 0 THEN 'اتصل قبل الوصول' END,
       160 + (n % 40) / 10.0, 5000000 + n * 100, CASE WHEN n % 97 = 0 THEN 'تأخير في الاستلام' END,
       printf('BENCHUSER%017d', 1 + n % $extra_users), unixepoch() - ($extra_orders - n) * 60
FROM seq JOIN delivery_categories c ON c.position = 1 + n % 4;

INSERT INTO charges (id, kind, subject_id, subject_number, payer_id, amount_cents, currency, status, created_at)
SELECT 'BENCHCHARG' || substr(id, 11), 'delivery', id, number, organization_id, fee, 'SDG',
       CASE WHEN status = 'pending_payment' THEN 'unpaid' WHEN status = 'cancelled' THEN 'void' ELSE 'paid' END,
       created_at
FROM delivery_orders WHERE id LIKE 'BENCHORDER%';

INSERT INTO delivery_history (order_id, at, status, actor_id)
SELECT id, created_at, 'pending_payment', organization_id FROM delivery_orders WHERE id LIKE 'BENCHORDER%'
UNION ALL
SELECT id, created_at + 3600, status, organization_id FROM delivery_orders
WHERE id LIKE 'BENCHORDER%' AND status <> 'pending_payment';
COMMIT;
SQL

token=$(sign_in employee@dunvelo.test)
driver_token=$(sign_in driver@dunvelo.test)

users=$(sqlite3 "$data/dunvelo.sqlite" 'SELECT COUNT(*) FROM users')
mine=$(sqlite3 "$data/dunvelo.sqlite" \
  "SELECT COUNT(*) FROM notifications JOIN users ON users.id = user_id WHERE email = 'employee@dunvelo.test'")
all=$(sqlite3 "$data/dunvelo.sqlite" 'SELECT COUNT(*) FROM notifications')
orders=$(sqlite3 "$data/dunvelo.sqlite" 'SELECT COUNT(*) FROM delivery_orders')
order_id=$(sqlite3 "$data/dunvelo.sqlite" "SELECT id FROM delivery_orders WHERE status = 'delivered' ORDER BY number DESC LIMIT 1")

# One endpoint: a short warm-up, then the measured run.
measure() {
  local name=$1 path=$2 token=$3
  DV_TOKEN=$token timeout 60 wrk -t1 -c2 -d1s -s bench/server/request.lua "$base$path" >/dev/null
  local line
  line=$(DV_TOKEN=$token timeout $((duration + 30)) \
    wrk -t"$threads" -c"$connections" -d"${duration}s" -s bench/server/request.lua "$base$path" | grep '^RESULT')
  read -r _ rps p99 failed _ <<<"$line"
  printf '%-34s %12s %12s %8s\n' "$name" "$rps" "$p99" "$failed"
}

echo "dunvelo-server on 127.0.0.1:$port: $users users, $all notifications ($mine of the signed-in user)," \
  "$orders delivery orders"
echo "wrk: $threads threads, $connections connections, ${duration}s per endpoint"
printf '%-34s %12s %12s %8s\n' "endpoint" "requests/s" "p99 ms" "failed"
measure "GET /app-version (ceiling)" "/app-version" ""
measure "GET /notifications (page 1 of 20)" "/notifications" "$token"
measure "GET /notifications?page=100" "/notifications?page=100" "$token"
measure "GET /me" "/me" "$token"
measure "GET /delivery-orders (staff, page 1)" "/delivery-orders" "$token"
measure "GET /delivery-orders?page=400" "/delivery-orders?page=400" "$token"
measure "GET /delivery-orders?unclaimed=1" "/delivery-orders?unclaimed=1" "$token"
measure "GET /delivery-orders?q=name (search)" "/delivery-orders?q=%D9%85%D8%B3%D8%AA%D9%84%D9%85%20%D8%B1%D9%82%D9%85%2077" "$token"
measure "GET /delivery-orders (driver)" "/delivery-orders" "$driver_token"
measure "GET /delivery-orders/{id} (detail)" "/delivery-orders/$order_id" "$token"

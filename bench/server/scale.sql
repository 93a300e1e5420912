-- Years of a platform's records on top of the demo seed, for scale.sh:
-- :n delivery orders and, in proportion, accounts, vehicles, rentals, fleet
-- requests, quote requests, solutions, with their charges, receipts,
-- history, notifications, audit entries, earnings and payouts, spread over
-- the three years before :t0 (unix seconds). Deterministic: every value
-- comes from the row's index. Read by the sqlite3 shell after
-- `.parameter set :n N` and `.parameter set :t0 T`.
.bail on
PRAGMA foreign_keys = OFF;
BEGIN;

CREATE TEMP TABLE k AS SELECT
  :n AS orders, :t0 AS t0, 94608000 AS span,
  max(:n / 50, 40) / 10 * 10 AS accounts,
  max(:n / 50, 40) / 10 AS groups,       -- accounts come in groups of ten roles
  max(:n / 200, 20) / 20 * 20 AS vehicles,
  max(:n / 10, 20) AS rentals,
  max(:n / 500, 12) AS fleets,
  max(:n / 200, 12) AS quotes,
  max(:n / 1000, 8) AS solutions,
  (SELECT id FROM users WHERE email = 'admin@dunvelo.test') AS admin,
  (SELECT id FROM users WHERE email = 'employee@dunvelo.test') AS employee,
  (SELECT password_hash FROM users WHERE email = 'org@dunvelo.test') AS hash,
  (SELECT min(id) FROM files WHERE purpose = 'receipt') AS receipt,
  (SELECT min(id) FROM files WHERE purpose = 'delivery_proof') AS proof,
  (SELECT min(id) FROM files WHERE purpose = 'vehicle_photo') AS photo,
  (SELECT min(id) FROM files WHERE purpose = 'vehicle_licence') AS licence,
  (SELECT count(*) FROM cities) AS cities;
CREATE TEMP TABLE city AS SELECT row_number() OVER (ORDER BY id) - 1 AS i, id, state_id FROM cities;
CREATE TEMP TABLE names AS SELECT
  '["محمد","أحمد","فاطمة","عائشة","عمر","خديجة","يوسف","مريم","إبراهيم","آمنة","حسن","زينب"]' AS first,
  '["عثمان","الأمين","الطيب","بشير","النور","حامد","الصديق","عبدالله","إدريس","الحسن"]' AS last;

-- Accounts: by k % 10 an organization (0-3, 8, 9), a driver (4, 5), a vehicle
-- owner (6), a supplier (7). Those the orders use (0-4) are active.
WITH RECURSIVE seq(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM seq WHERE i + 1 < (SELECT accounts FROM k))
INSERT INTO users (id, name, email, phone, role, organization_type, organization_name, status, status_reason,
                   email_verified, locale, password_hash, created_at)
SELECT printf('SCALEUSER%017d', i),
       json_extract(first, '$[' || (i % 12) || ']') || ' ' || json_extract(last, '$[' || (i / 12 % 10) || ']'),
       'scale' || i || '@dunvelo.test', printf('+2491%08d', i),
       CASE WHEN i % 10 IN (4, 5) THEN 'driver' WHEN i % 10 = 6 THEN 'vehicle_partner'
            WHEN i % 10 = 7 THEN 'supplier' ELSE 'organization' END,
       CASE WHEN i % 10 IN (0, 1, 2, 3, 8, 9) THEN CASE WHEN i % 2 = 0 THEN 'company' ELSE 'organization' END END,
       CASE WHEN i % 10 IN (0, 1, 2, 3, 8, 9) THEN 'مؤسسة ' || json_extract(last, '$[' || (i % 10) || ']') || ' ' || i END,
       CASE WHEN i % 10 <= 4 THEN 'active' WHEN i % 40 = 5 THEN 'pending' WHEN i % 40 = 18 THEN 'suspended'
            WHEN i % 40 = 29 THEN 'rejected' ELSE 'active' END,
       CASE WHEN i % 10 > 4 AND i % 40 IN (18, 29) THEN 'مستندات غير مكتملة' END,
       1, CASE WHEN i % 5 = 0 THEN 'en' ELSE 'ar' END, k.hash,
       strftime('%Y-%m-%dT%H:%M:%SZ', k.t0 - k.span + i * k.span / k.accounts, 'unixepoch')
FROM seq, k, names;

INSERT INTO driver_profiles (user_id, delivery_category)
SELECT id, json_extract('["motorbike","car","pickup","truck"]', '$[' || (CAST(substr(id, 10) AS INTEGER) / 10 % 4) || ']')
FROM users WHERE id LIKE 'SCALEUSER%' AND role = 'driver';

INSERT INTO supplier_profiles (user_id, company_name, category, state_id, city_id, years)
SELECT u.id, 'شركة توريد ' || substr(u.id, 10) + 0,
       json_extract('["food_supplies","agricultural_inputs_equipment","veterinary_pharmacy","building_materials_equipment","fishing_equipment","pharmacy_medical_equipment","therapeutic_services","it_services"]',
                    '$[' || ((substr(u.id, 10) + 0) / 10 % 8) || ']'),
       c.state_id, c.id, 1 + (substr(u.id, 10) + 0) % 20
FROM users u, k JOIN city c ON c.i = (substr(u.id, 10) + 0) / 10 % k.cities
WHERE u.id LIKE 'SCALEUSER%' AND u.role = 'supplier';

-- Vehicles: one in five the platform's own, one in ten not approved.
WITH RECURSIVE seq(v) AS (SELECT 0 UNION ALL SELECT v + 1 FROM seq WHERE v + 1 < (SELECT vehicles FROM k))
INSERT INTO vehicles (id, owner_id, type, plate, city_id, year, driver_available, approval, service_status,
                      rejection_reason, photo_file_id, licence_file_id, created_at, updated_at)
SELECT printf('SCALEVEHIC%016d', v), CASE WHEN v % 5 <> 0 THEN printf('SCALEUSER%017d', 10 * (v % k.groups) + 6) END,
       json_extract('["hilux_4x4","salon","truck","mini_bus","medium_truck"]', '$[' || (v % 5) || ']'),
       printf('SCL %06d', v), c.id, 2008 + v % 17, v % 2,
       CASE v % 20 WHEN 0 THEN 'under_review' WHEN 1 THEN 'rejected' ELSE 'approved' END,
       CASE WHEN v % 9 = 0 THEN 'paused' ELSE 'listed' END, CASE WHEN v % 20 = 1 THEN 'الصور غير واضحة' END,
       k.photo, k.licence, k.t0 - k.span + v * (k.span / 2) / k.vehicles, k.t0 - k.span + v * (k.span / 2) / k.vehicles
FROM seq, k JOIN city c ON c.i = v % k.cities;

INSERT INTO vehicle_prices (vehicle_id, unit, price, driver_price)
SELECT id, 'day', 2000000 + (substr(id, 11) + 0) % 50 * 100000, CASE WHEN driver_available THEN 800000 END
FROM vehicles WHERE id LIKE 'SCALEVEHIC%'
UNION ALL
SELECT id, 'month', 50000000 + (substr(id, 11) + 0) % 50 * 2500000, CASE WHEN driver_available THEN 20000000 END
FROM vehicles WHERE id LIKE 'SCALEVEHIC%';

-- Delivery orders: the last week's in every status, older ones delivered
-- (one in ten cancelled). Drivers serve their own category.
WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < (SELECT orders FROM k)),
o AS (
  SELECT n, k.t0 - k.span + n * k.span / k.orders AS at, 1 + n % 4 AS pos,
         CASE WHEN k.t0 - k.span + n * k.span / k.orders > k.t0 - 7 * 86400 THEN
           CASE n % 7 WHEN 0 THEN 'pending_payment' WHEN 1 THEN 'available' WHEN 2 THEN 'taken'
             WHEN 3 THEN 'processing' WHEN 4 THEN 'shipped' WHEN 5 THEN 'delivered' ELSE 'cancelled' END
         WHEN n % 10 = 0 THEN 'cancelled' ELSE 'delivered' END AS status,
         printf('SCALEUSER%017d', 10 * (n % k.groups) + n % 4) AS org,
         printf('SCALEUSER%017d', 10 * (4 * (n / 4 % (k.groups / 4)) + n % 4) + 4) AS driver,
         5000000 + n % 500 * 1000 AS fee
  FROM seq, k)
INSERT INTO delivery_orders (id, number, organization_id, driver_id, status, category, weight_kg, content, quantity,
  pickup_lat, pickup_lng, pickup_address, dropoff_lat, dropoff_lng, dropoff_address, recipient_name, recipient_phone,
  notes, distance_km, fee, driver_net, driver_report, proof_file_id, created_by, created_at)
SELECT printf('SCALEORDER%016d', n), 100000 + n, org,
       CASE WHEN status IN ('taken', 'processing', 'shipped', 'delivered') THEN driver END,
       status, c.code, 1 + n % 19, 'طرد', 1 + n % 5,
       15.5 + n % 100 / 1000.0, 32.5 + n % 37 / 1000.0, 'الخرطوم، شارع ' || (n % 60),
       14.4 + n % 50 / 1000.0, 33.5 + n % 23 / 1000.0, 'ود مدني، حي ' || (n % 40),
       json_extract(first, '$[' || (n % 12) || ']') || ' ' || json_extract(last, '$[' || (n / 12 % 10) || ']') ||
         ' ' || json_extract(last, '$[' || (n / 120 % 10) || ']'),
       printf('+2499%08d', n), CASE WHEN n % 3 = 0 THEN 'اتصل قبل الوصول' END,
       160 + n % 40 / 10.0, fee, CASE WHEN status = 'delivered' THEN fee * 9 / 10 END,
       CASE WHEN n % 97 = 0 THEN 'تأخير في الاستلام' END, CASE WHEN status = 'delivered' THEN k.proof END,
       org, at
FROM o, k, names JOIN delivery_categories c ON c.position = o.pos;

INSERT INTO delivery_history (order_id, at, status, actor_id)
SELECT id, created_at, 'pending_payment', organization_id FROM delivery_orders WHERE id LIKE 'SCALEORDER%'
UNION ALL
SELECT id, created_at + 3600, 'available', (SELECT employee FROM k) FROM delivery_orders
WHERE id LIKE 'SCALEORDER%' AND status NOT IN ('pending_payment', 'cancelled')
UNION ALL
SELECT id, created_at + 7200, status, coalesce(driver_id, organization_id) FROM delivery_orders
WHERE id LIKE 'SCALEORDER%' AND status NOT IN ('pending_payment', 'available')
ORDER BY 2;

-- Rentals of approved vehicles; a platform vehicle's booking has no commission.
WITH RECURSIVE seq(r) AS (SELECT 1 UNION ALL SELECT r + 1 FROM seq WHERE r < (SELECT rentals FROM k)),
r AS (
  SELECT r, k.t0 - k.span + r * k.span / k.rentals AS at, 1 + r % 7 AS days,
         20 * (r / 18 % (k.vehicles / 20)) + 2 + r % 18 AS v,
         printf('SCALEUSER%017d', 10 * (r % k.groups) + r % 4) AS org
  FROM seq, k),
b AS (
  SELECT r.*, at + 86400 AS start_at, at + 86400 + days * 86400 AS end_at, p.price * days AS total, ve.owner_id,
         CASE WHEN at + 86400 + days * 86400 < k.t0 - 86400 THEN CASE WHEN r % 8 = 0 THEN 'cancelled' ELSE 'completed' END
              ELSE json_extract('["requested","confirmed","active","cancelled"]', '$[' || (r % 4) || ']') END AS status
  FROM r, k JOIN vehicles ve ON ve.id = printf('SCALEVEHIC%016d', r.v)
  JOIN vehicle_prices p ON p.vehicle_id = ve.id AND p.unit = 'day')
INSERT INTO rentals (id, number, vehicle_id, organization_id, status, unit, duration, start_at, end_at, with_driver,
                     notes, total, commission_percent, commission, net, currency, pay_by, created_by, created_at)
SELECT printf('SCALERENTL%016d', r), 100000 + r, printf('SCALEVEHIC%016d', v), org, status, 'day', days,
       start_at, end_at, 0, CASE WHEN r % 4 = 0 THEN 'التسليم في المكتب' END, total,
       CASE WHEN owner_id IS NOT NULL THEN 15.0 END, CASE WHEN owner_id IS NOT NULL THEN total * 15 / 100 END,
       CASE WHEN owner_id IS NOT NULL THEN total - total * 15 / 100 END, 'SDG',
       CASE WHEN status = 'requested' THEN at + 86400 END, org, at
FROM b;

INSERT INTO rental_history (rental_id, at, status, actor_id)
SELECT id, created_at, 'requested', organization_id FROM rentals WHERE id LIKE 'SCALERENTL%'
UNION ALL
SELECT id, created_at + 3600, 'confirmed', (SELECT employee FROM k) FROM rentals
WHERE id LIKE 'SCALERENTL%' AND status IN ('confirmed', 'active', 'completed')
UNION ALL
SELECT id, start_at, 'active', (SELECT employee FROM k) FROM rentals
WHERE id LIKE 'SCALERENTL%' AND status IN ('active', 'completed')
UNION ALL
SELECT id, CASE status WHEN 'completed' THEN end_at ELSE created_at + 7200 END, status, (SELECT employee FROM k)
FROM rentals WHERE id LIKE 'SCALERENTL%' AND status IN ('completed', 'cancelled')
ORDER BY 2;

-- Fleet requests: answered offers keep their match; an approved one booked
-- its vehicle (a rental of the contract) and has a paid period.
WITH RECURSIVE seq(f) AS (SELECT 1 UNION ALL SELECT f + 1 FROM seq WHERE f < (SELECT fleets FROM k))
INSERT INTO fleet_requests (id, number, organization_id, status, vehicle_type, vehicle_count, start_date, end_date,
  location, with_driver, requirements, currency, quoted_total, created_by, created_at, updated_at)
SELECT printf('SCALEFLEET%016d', f), 100000 + f, org, status,
       json_extract('["hilux_4x4","salon","truck","mini_bus","medium_truck"]', '$[' || (f % 5) || ']'), 1,
       date(at + 7 * 86400, 'unixepoch'), date(at + 36 * 86400, 'unixepoch'), 'بورتسودان، ولاية البحر الأحمر',
       f % 2, CASE WHEN f % 3 = 0 THEN 'سائقون يعرفون طرق الميناء' END,
       CASE WHEN status IN ('found', 'approved', 'rejected') THEN 'SDG' END,
       CASE WHEN status IN ('found', 'approved', 'rejected') THEN 60000000 + f % 50 * 1000000 END, org, at, at + 86400
FROM (SELECT f, k.t0 - k.span + f * k.span / k.fleets AS at, printf('SCALEUSER%017d', 10 * (f % k.groups) + f % 4) AS org,
             CASE WHEN k.t0 - k.span + f * k.span / k.fleets > k.t0 - 30 * 86400 THEN
               json_extract('["pending","processing","found","not_found","approved","rejected"]', '$[' || (f % 6) || ']')
             ELSE json_extract('["approved","rejected","not_found","approved"]', '$[' || (f % 4) || ']') END AS status
      FROM seq, k);

INSERT INTO fleet_matches (request_id, position, vehicle_id, unit, price)
SELECT id, 1, printf('SCALEVEHIC%016d', 20 * ((number - 100000) % (k.vehicles / 20)) + 2 + (number - 100000) % 18),
       'month', quoted_total
FROM fleet_requests, k WHERE id LIKE 'SCALEFLEET%' AND status IN ('found', 'approved', 'rejected');

INSERT INTO fleet_history (request_id, at, status, actor_id)
SELECT id, created_at, 'pending', organization_id FROM fleet_requests WHERE id LIKE 'SCALEFLEET%'
UNION ALL
SELECT id, created_at + 3600, 'processing', (SELECT employee FROM k) FROM fleet_requests
WHERE id LIKE 'SCALEFLEET%' AND status <> 'pending'
UNION ALL
SELECT id, created_at + 43200, CASE WHEN status = 'not_found' THEN 'not_found' ELSE 'found' END, (SELECT employee FROM k)
FROM fleet_requests WHERE id LIKE 'SCALEFLEET%' AND status NOT IN ('pending', 'processing')
UNION ALL
SELECT id, updated_at, status, organization_id FROM fleet_requests
WHERE id LIKE 'SCALEFLEET%' AND status IN ('approved', 'rejected')
ORDER BY 2;

INSERT INTO rentals (id, number, vehicle_id, organization_id, status, unit, duration, start_at, end_at, with_driver,
                     total, commission_percent, commission, net, currency, fleet_request_id, created_by, created_at)
SELECT printf('SCALEFLRNT%016d', f.number - 100000), 500000 + f.number - 100000, m.vehicle_id, f.organization_id,
       CASE WHEN unixepoch(f.end_date) < k.t0 THEN 'completed' ELSE 'confirmed' END, 'month', 1,
       unixepoch(f.start_date), unixepoch(f.end_date, '+1 day'), f.with_driver, m.price,
       15.0, m.price * 15 / 100, m.price - m.price * 15 / 100, 'SDG', f.id, k.employee, f.updated_at
FROM fleet_requests f JOIN fleet_matches m ON m.request_id = f.id, k
WHERE f.id LIKE 'SCALEFLEET%' AND f.status = 'approved';

-- Quote requests: two items, two suppliers asked; one in ten staff asked
-- without a client.
WITH RECURSIVE seq(q) AS (SELECT 1 UNION ALL SELECT q + 1 FROM seq WHERE q < (SELECT quotes FROM k))
INSERT INTO quote_requests (id, number, status, organization_id, delivery_city_id, needed_by, notes, created_by,
                            created_at, updated_at)
SELECT printf('SCALEQUOTE%016d', q), 100000 + q, status, CASE WHEN q % 10 <> 0 THEN org END, c.id,
       date(at + 20 * 86400, 'unixepoch'), CASE WHEN q % 3 = 0 THEN 'التسليم صباحاً' END,
       CASE WHEN q % 10 <> 0 THEN org ELSE k.employee END, at, at + 86400
FROM (SELECT q, k.t0 - k.span + q * k.span / k.quotes AS at, printf('SCALEUSER%017d', 10 * (q % k.groups) + q % 4) AS org,
             CASE WHEN k.t0 - k.span + q * k.span / k.quotes > k.t0 - 30 * 86400 THEN
               json_extract('["submitted","open","awarded","closed"]', '$[' || (q % 4) || ']')
             WHEN q % 5 = 0 THEN 'closed' ELSE 'awarded' END AS status
      FROM seq, k) x, k JOIN city c ON c.i = q % k.cities;

INSERT INTO quote_items (id, request_id, position, name, quantity, unit)
SELECT printf('SCALEQITEM%015d%d', number - 100000, p), id, p,
       json_extract('["أسمنت بورتلاندي","لقاح الحمى القلاعية","بذور ذرة","شباك صيد","قفازات طبية"]',
                    '$[' || ((number + p) % 5) || ']'), 100 * (1 + (number + p) % 40),
       json_extract('["package","kg","unit","bundle","carton"]', '$[' || ((number + p) % 5) || ']')
FROM quote_requests, (SELECT 1 AS p UNION ALL SELECT 2) WHERE id LIKE 'SCALEQUOTE%';

INSERT INTO supplier_quotes (id, request_id, supplier_id, status, currency, total, invited_at, quoted_at)
SELECT printf('SCALESQUOT%015d%d', q.number - 100000, s), q.id,
       printf('SCALEUSER%017d', 10 * ((q.number + s) % k.groups) + 7),
       CASE q.status WHEN 'open' THEN CASE WHEN s = 1 THEN 'quoted' ELSE 'invited' END
         WHEN 'awarded' THEN CASE WHEN s = 1 THEN 'awarded' ELSE 'not_awarded' END ELSE 'not_awarded' END,
       'SDG', CASE WHEN s = 1 OR q.status = 'awarded' THEN 0 END, q.created_at + 3600,
       CASE WHEN s = 1 OR q.status = 'awarded' THEN q.created_at + 7200 + s * 3600 END
FROM quote_requests q, (SELECT 1 AS s UNION ALL SELECT 2), k
WHERE q.id LIKE 'SCALEQUOTE%' AND q.status <> 'submitted';

INSERT INTO supplier_quote_lines (quote_id, item_id, unit_price, line_total)
SELECT sq.id, i.id, 10000 + (i.quantity + sq.invited_at) % 90 * 1000,
       (10000 + (i.quantity + sq.invited_at) % 90 * 1000) * i.quantity / 100
FROM supplier_quotes sq JOIN quote_items i ON i.request_id = sq.request_id
WHERE sq.id LIKE 'SCALESQUOT%' AND sq.total IS NOT NULL;
UPDATE supplier_quotes SET total = (SELECT sum(line_total) FROM supplier_quote_lines WHERE quote_id = supplier_quotes.id)
WHERE id LIKE 'SCALESQUOT%' AND total IS NOT NULL;

-- Solutions: older ones completed or declined.
WITH RECURSIVE seq(s) AS (SELECT 1 UNION ALL SELECT s + 1 FROM seq WHERE s < (SELECT solutions FROM k))
INSERT INTO solutions (id, number, organization_id, status, description, destination_city_id, needed_by,
                       offer_amount, currency, offer_note, created_by, created_at, updated_at)
SELECT printf('SCALESOLUT%016d', s), 100000 + s, org, status, 'مستلزمات طبية لعيادة في كسلا رقم ' || s, c.id,
       date(at + 30 * 86400, 'unixepoch'),
       CASE WHEN status NOT IN ('submitted', 'pricing') THEN 100000000 + s % 40 * 5000000 END,
       CASE WHEN status NOT IN ('submitted', 'pricing') THEN 'SDG' END, NULL, org, at, at + 5 * 86400
FROM (SELECT s, k.t0 - k.span + s * k.span / k.solutions AS at,
             printf('SCALEUSER%017d', 10 * (s % k.groups) + s % 4) AS org,
             CASE WHEN k.t0 - k.span + s * k.span / k.solutions > k.t0 - 60 * 86400 THEN
               json_extract('["submitted","pricing","offered","accepted","declined","payment_confirmed","in_progress","completed"]',
                            '$[' || (s % 8) || ']')
             WHEN s % 6 = 0 THEN 'declined' ELSE 'completed' END AS status
      FROM seq, k) x, k JOIN city c ON c.i = s % k.cities;

INSERT INTO solution_history (solution_id, at, status, actor_id)
SELECT id, created_at, 'submitted', organization_id FROM solutions WHERE id LIKE 'SCALESOLUT%'
UNION ALL
SELECT id, created_at + 86400, 'offered', (SELECT employee FROM k) FROM solutions
WHERE id LIKE 'SCALESOLUT%' AND status NOT IN ('submitted', 'pricing', 'offered')
UNION ALL
SELECT id, updated_at, status, (SELECT employee FROM k) FROM solutions
WHERE id LIKE 'SCALESOLUT%' AND status <> 'submitted'
ORDER BY 2;

-- Charges: one per order, rental, approved fleet contract period and
-- accepted solution; a cancelled subject's is void; an unpaid one has a
-- receipt waiting one time in two.
INSERT INTO charges (id, kind, subject_id, subject_number, payer_id, amount_cents, currency, status, due_at, created_at)
SELECT 'SCALECHD' || substr(id, 11), 'delivery', id, number, organization_id, fee, 'SDG',
       CASE status WHEN 'pending_payment' THEN CASE WHEN number % 2 = 0 THEN 'processing' ELSE 'unpaid' END
         WHEN 'cancelled' THEN 'void' ELSE 'paid' END,
       created_at + 86400, created_at
FROM delivery_orders WHERE id LIKE 'SCALEORDER%'
UNION ALL
SELECT 'SCALECHR' || substr(id, 11), 'rental', id, number, organization_id, total, currency,
       CASE status WHEN 'requested' THEN CASE WHEN number % 2 = 0 THEN 'processing' ELSE 'unpaid' END
         WHEN 'cancelled' THEN 'void' ELSE 'paid' END,
       created_at + 86400, created_at
FROM rentals WHERE id LIKE 'SCALERENTL%'
UNION ALL
SELECT 'SCALECHS' || substr(id, 11), 'solution', id, number, organization_id, offer_amount, currency,
       CASE status WHEN 'accepted' THEN 'unpaid' ELSE 'paid' END, updated_at + 86400, updated_at
FROM solutions WHERE id LIKE 'SCALESOLUT%' AND status IN ('accepted', 'payment_confirmed', 'in_progress', 'completed');
INSERT INTO charges (id, kind, subject_id, subject_number, payer_id, amount_cents, currency, status, due_at,
                     period_start, period_end, created_at)
SELECT 'SCALECHF' || substr(id, 11), 'fleet_period', id, number, organization_id, quoted_total, currency, 'paid',
       unixepoch(start_date), start_date, end_date, updated_at
FROM fleet_requests WHERE id LIKE 'SCALEFLEET%' AND status = 'approved';

-- Receipts: confirmed for paid charges (one in twenty first rejected),
-- waiting for those in processing.
INSERT INTO payments (id, charge_id, uploader_id, receipt_file_id, status, reason, reference, at, decided_by, decided_at)
SELECT 'SCALEPAYR' || substr(c.id, 6), c.id, c.payer_id, k.receipt, 'rejected', 'الإيصال غير واضح', NULL,
       c.created_at + 600, k.employee, c.created_at + 1200
FROM charges c, k WHERE c.id LIKE 'SCALECH%' AND c.status = 'paid' AND c.subject_number % 20 = 0
UNION ALL
SELECT 'SCALEPAYC' || substr(c.id, 6), c.id, c.payer_id, k.receipt, 'confirmed', NULL,
       'KHB-TRF-' || substr(c.id, 8), c.created_at + 1800,
       CASE WHEN c.subject_number % 3 = 0 THEN k.admin ELSE k.employee END, c.created_at + 3000
FROM charges c, k WHERE c.id LIKE 'SCALECH%' AND c.status = 'paid'
UNION ALL
SELECT 'SCALEPAYU' || substr(c.id, 6), c.id, c.payer_id, k.receipt, 'uploaded', NULL, NULL, c.created_at + 1800,
       NULL, NULL
FROM charges c, k WHERE c.id LIKE 'SCALECH%' AND c.status = 'processing';

-- Earnings: the driver of each delivered order, the owner of each completed
-- rental and fleet period; those older than 30 days paid out monthly.
INSERT INTO earnings (payee_id, source, subject_id, subject_number, gross_cents, commission_cents, net_cents,
                      currency, at, charge_id, payout_id)
SELECT payee, source, subject, number, gross, gross - net, net, 'SDG', at, charge,
       CASE WHEN at < k.t0 - 30 * 86400 THEN printf('SCALEPAYOUT%04d', (k.t0 - at) / 2592000) || substr(payee, 10) END
FROM (
  SELECT driver_id AS payee, 'delivery' AS source, id AS subject, number, fee AS gross, driver_net AS net,
         created_at + 7200 AS at, NULL AS charge
  FROM delivery_orders WHERE id LIKE 'SCALEORDER%' AND status = 'delivered'
  UNION ALL
  SELECT v.owner_id, 'rental', r.id, r.number, r.total, r.net, r.end_at, NULL
  FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id
  WHERE r.id LIKE 'SCALERENTL%' AND r.status = 'completed' AND v.owner_id IS NOT NULL
  UNION ALL
  SELECT v.owner_id, 'rental', r.id, r.number, c.amount_cents, c.amount_cents - c.amount_cents * 15 / 100,
         c.created_at, c.id
  FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id
  JOIN charges c ON c.kind = 'fleet_period' AND c.subject_id = r.fleet_request_id
  WHERE r.id LIKE 'SCALEFLRNT%' AND v.owner_id IS NOT NULL
  ORDER BY at), k;

INSERT INTO payouts (id, payee_id, currency, amount_cents, reference, paid_at, by_id, at)
SELECT payout_id, payee_id, 'SDG', sum(net_cents), 'KHB-PAY-' || substr(payout_id, 12), date(max(at) + 86400, 'unixepoch'),
       k.admin, max(at) + 86400
FROM earnings, k WHERE payout_id LIKE 'SCALEPAYOUT%' GROUP BY payout_id;

-- Notifications, two per order: its client hears the payment confirmed,
-- and its driver (else its client) the last status. Read unless recent.
INSERT INTO notifications (user_id, title_ar, title_en, body_ar, body_en, link, read_at, created_at)
SELECT user_id, title_ar, title_en, body_ar, body_en, link,
       CASE WHEN at < k.t0 - 3 * 86400 THEN at + 600 END, at
FROM (
  SELECT organization_id AS user_id, 'تم تأكيد الدفع' AS title_ar, 'Payment confirmed' AS title_en,
         'أكّدنا دفعتك للطلب #' || number || '.' AS body_ar, 'We confirmed your payment for order #' || number || '.' AS body_en,
         '/orders' AS link, created_at + 3000 AS at
  FROM delivery_orders WHERE id LIKE 'SCALEORDER%'
  UNION ALL
  SELECT coalesce(driver_id, organization_id), 'تحديث الطلب', 'Order update', 'الطلب #' || number || ': ' || status,
         'Order #' || number || ': ' || status, CASE WHEN driver_id IS NULL THEN '/orders' ELSE '/available' END,
         created_at + 7200
  FROM delivery_orders WHERE id LIKE 'SCALEORDER%'
  ORDER BY at), k;

-- Audit: who decided each receipt.
INSERT INTO audit_log (at, actor_id, action, subject_type, subject_id, changes)
SELECT decided_at, decided_by, CASE status WHEN 'confirmed' THEN 'payment.confirm' ELSE 'payment.reject' END, 'payment', id,
       CASE status WHEN 'confirmed' THEN json_object('status', json_array('uploaded', 'confirmed'), 'reference', reference)
         ELSE json_object('status', json_array('uploaded', 'rejected'), 'reason', reason) END
FROM payments WHERE id LIKE 'SCALEPAY%' AND decided_at IS NOT NULL ORDER BY decided_at;

COMMIT;

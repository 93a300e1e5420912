/*
 * Supplies the ordered SQL steps that build the money tables and keep two sets of report sums up
 * to date. A charge is paid by a receipt in payments, and refunds hang on that payment; earnings
 * are a separate line, closed by pointing them to a payout. Two helpers write the SQL for the
 * daily revenue and commission sums, each as a table, a first filling from existing rows and
 * triggers, and migrations() places their text after the steps that create the tables they read.
 * From then on the database maintains the sums itself, so code that writes payments, refunds,
 * charges or earnings need not know of them.
 */
#include "money/schema.hpp"

#include <string>

#include "platform/edit_versions.hpp"
#include "rentals/interval.hpp"

namespace dv::money {

namespace {

// The revenue report's sums per Khartoum day, charge kind and currency,
// kept by triggers in the transaction of every write that changes them:
// receipts confirmed (by the day decided) and refunds (by the day made). A
// three-year report read every receipt and its charge. Amounts are never
// 0, so a group with nothing in a range sums to 0 on both sides.
std::string revenue_days_sql() {
  // The offset is written into the SQL as a number, so triggers that already exist keep the value
  // they were created with. Changing the constant would not reach them, nor the days already
  // summed.
  const std::string offset = std::to_string(rentals::khartoum_offset);
  // Days are counted from 1970 in Khartoum time: the offset is added to the unix seconds before
  // the whole-number division. With an offset of 7200, the second 79200, which is 22:00 UTC on day
  // 0, gives 86400 / 86400 = 1. The outer brackets keep the expression whole wherever it is
  // inserted.
  auto day_of = [&](const std::string& at) { return "((" + at + " + " + offset + ") / 86400)"; };
  // Adds `sign` times a receipt's amount, or a refund's, to its day.
  auto received = [&](const char* row, const char* sign) {
    // `row` is the trigger's "new" or "old", and `sign` is empty to add or "-" to take away again.
    const std::string r(row);
    // The amount, kind and currency come from the charge, since a payment pays it whole and has no
    // amount of its own. A receipt that is not confirmed or has no decided_at selects no row, so
    // nothing changes. If the group exists, the upsert adds to it: 500 held and a receipt of 300
    // make 800, and the same receipt taken away with "-" makes 500 again.
    return "INSERT INTO revenue_days (day, kind, currency, received, refunded) SELECT " + day_of(r + ".decided_at") +
           ", c.kind, c.currency, " + sign + " c.amount_cents, 0 FROM charges c WHERE c.id = " + r + ".charge_id AND " +
           r + ".status = 'confirmed' AND " + r +
           ".decided_at IS NOT NULL ON CONFLICT DO UPDATE SET received = received + excluded.received;\n";
  };
  // The counterpart for refunds. It fills only the refunded column and gives 0 for received, so
  // the two sums of a group do not disturb each other.
  auto refunded = [&](const char* row, const char* sign) {
    const std::string r(row);
    // A refund counts on the day it was made, not on the day its receipt was confirmed, so a
    // payment of one month may show its refund in the next. Kind and currency are found through
    // the payment and its charge.
    return "INSERT INTO revenue_days (day, kind, currency, received, refunded) SELECT " + day_of(r + ".at") +
           ", c.kind, c.currency, 0, " + sign + " " + r +
           ".amount_cents FROM payments p JOIN charges c ON c.id = p.charge_id WHERE p.id = " + r +
           ".payment_id ON CONFLICT DO UPDATE SET refunded = refunded + excluded.refunded;\n";
  };
  // The first filling comes before the triggers. Receipts go into an empty table, one row per
  // group; refunds need the upsert, as their group may exist by then. Each change is handled as
  // old taken away and new added: a receipt of 5000 moved from day 10 to day 11 gives -5000 there
  // and +5000 here. The UPDATE OF lists must name each column the sums depend on, or a change to
  // it would leave them stale. A group emptied this way stays as a row of zeros.
  return "CREATE TABLE revenue_days (day INTEGER NOT NULL, kind TEXT NOT NULL, currency TEXT NOT NULL, "
         "received INTEGER NOT NULL, refunded INTEGER NOT NULL, PRIMARY KEY (day, kind, currency)) WITHOUT ROWID;\n"
         "INSERT INTO revenue_days (day, kind, currency, received, refunded) SELECT " +
         day_of("p.decided_at") +
         ", c.kind, c.currency, sum(c.amount_cents), 0 FROM payments p JOIN charges c ON c.id = p.charge_id "
         "WHERE p.status = 'confirmed' AND p.decided_at IS NOT NULL GROUP BY 1, 2, 3;\n"
         "INSERT INTO revenue_days (day, kind, currency, received, refunded) SELECT " +
         day_of("r.at") +
         ", c.kind, c.currency, 0, sum(r.amount_cents) FROM refunds r JOIN payments p ON p.id = r.payment_id "
         "JOIN charges c ON c.id = p.charge_id WHERE 1 GROUP BY 1, 2, 3 "
         "ON CONFLICT DO UPDATE SET refunded = refunded + excluded.refunded;\n"
         "CREATE TRIGGER revenue_receipt_added AFTER INSERT ON payments BEGIN " +
         received("new", "") +
         "END;\n"
         "CREATE TRIGGER revenue_receipt_changed AFTER UPDATE OF status, decided_at, charge_id ON payments BEGIN " +
         received("old", "-") + received("new", "") +
         "END;\n"
         "CREATE TRIGGER revenue_receipt_removed AFTER DELETE ON payments BEGIN " +
         received("old", "-") +
         "END;\n"
         "CREATE TRIGGER revenue_refund_added AFTER INSERT ON refunds BEGIN " +
         refunded("new", "") +
         "END;\n"
         "CREATE TRIGGER revenue_refund_changed AFTER UPDATE OF payment_id, amount_cents, at ON refunds BEGIN " +
         refunded("old", "-") + refunded("new", "") +
         "END;\n"
         "CREATE TRIGGER revenue_refund_removed AFTER DELETE ON refunds BEGIN " +
         refunded("old", "-") +
         "END;\n"
         // A charge's kind, currency or amount moves its receipts' and refunds' sums.
         "CREATE TRIGGER revenue_charge_changed AFTER UPDATE OF kind, currency, amount_cents ON charges BEGIN "
         "INSERT INTO revenue_days (day, kind, currency, received, refunded) SELECT " +
         day_of("p.decided_at") +
         ", old.kind, old.currency, -old.amount_cents, 0 FROM payments p WHERE p.charge_id = old.id "
         "AND p.status = 'confirmed' AND p.decided_at IS NOT NULL "
         "ON CONFLICT DO UPDATE SET received = received + excluded.received;\n"
         "INSERT INTO revenue_days (day, kind, currency, received, refunded) SELECT " +
         day_of("p.decided_at") +
         ", new.kind, new.currency, new.amount_cents, 0 FROM payments p WHERE p.charge_id = new.id "
         "AND p.status = 'confirmed' AND p.decided_at IS NOT NULL "
         "ON CONFLICT DO UPDATE SET received = received + excluded.received;\n"
         "INSERT INTO revenue_days (day, kind, currency, received, refunded) SELECT " +
         day_of("r.at") +
         ", old.kind, old.currency, 0, -r.amount_cents FROM refunds r JOIN payments p ON p.id = r.payment_id "
         "WHERE p.charge_id = old.id ON CONFLICT DO UPDATE SET refunded = refunded + excluded.refunded;\n"
         "INSERT INTO revenue_days (day, kind, currency, received, refunded) SELECT " +
         day_of("r.at") +
         ", new.kind, new.currency, 0, r.amount_cents FROM refunds r JOIN payments p ON p.id = r.payment_id "
         "WHERE p.charge_id = new.id ON CONFLICT DO UPDATE SET refunded = refunded + excluded.refunded;\n"
         "END;\n";
}

// The commission report's sums per Khartoum day (by the earning's time),
// source and currency, with how many earnings each holds: an earning may be
// of nothing, and its group still shows.
std::string commission_days_sql() {
  // Must count days just as revenue_days_sql does, so that a day number means the same day in both
  // tables.
  auto day_of = [](const std::string& at) {
    return "((" + at + " + " + std::to_string(rentals::khartoum_offset) + ") / 86400)";
  };
  // All the columns needed are in the earning's own row, so the trigger inserts plain VALUES
  // without looking up a charge. The sign is set before the count as well as before each amount.
  auto add = [&](const std::string& e, const std::string& sign) {
    // For a new earning of 10000 gross, 1000 commission and 9000 net, the group's count grows by 1
    // and its sums by these amounts; "old" with "-" inserts -1, -10000, -1000 and -9000 and so
    // undoes it. The count is what separates a group whose earnings are of nothing from one whose
    // earnings have all been removed, since both have sums of 0.
    return "INSERT INTO commission_days (day, source, currency, earnings, gross, commission, net) VALUES (" +
           day_of(e + ".at") + ", " + e + ".source, " + e + ".currency, " + sign + "1, " + sign + e + ".gross_cents, " +
           sign + e + ".commission_cents, " + sign + e +
           ".net_cents) ON CONFLICT DO UPDATE SET earnings = earnings + excluded.earnings, "
           "gross = gross + excluded.gross, commission = commission + excluded.commission, net = net + excluded.net;\n";
  };
  // The same pattern as the revenue table: table, first filling, then triggers. Here one grouped
  // SELECT fills all sums, so no upsert is needed for it. payout_id is not in the UPDATE OF list
  // because no sum depends on it: recording a payout in routes.cpp updates many earnings without
  // firing this trigger.
  return "CREATE TABLE commission_days (day INTEGER NOT NULL, source TEXT NOT NULL, currency TEXT NOT NULL, "
         "earnings INTEGER NOT NULL, gross INTEGER NOT NULL, commission INTEGER NOT NULL, net INTEGER NOT NULL, "
         "PRIMARY KEY (day, source, currency)) WITHOUT ROWID;\n"
         "INSERT INTO commission_days (day, source, currency, earnings, gross, commission, net) SELECT " +
         day_of("at") +
         ", source, currency, count(*), sum(gross_cents), sum(commission_cents), sum(net_cents) "
         "FROM earnings GROUP BY 1, 2, 3;\n"
         "CREATE TRIGGER commission_earning_added AFTER INSERT ON earnings BEGIN " +
         add("new", "") +
         "END;\n"
         "CREATE TRIGGER commission_earning_changed "
         "AFTER UPDATE OF at, source, currency, gross_cents, commission_cents, net_cents ON earnings BEGIN " +
         add("old", "-") + add("new", "") +
         "END;\n"
         "CREATE TRIGGER commission_earning_removed AFTER DELETE ON earnings BEGIN " +
         add("old", "-") + "END;\n";
}

}  // namespace

// The order is part of the meaning. money.4 and money.7 drop indexes by the names money.1 gave
// them and create their replacements, two of them under the old name, and money.5 and money.6 read
// the tables they sum. The settings table must exist before money.1, which inserts the commission
// rates there and leaves rates already set alone.
std::vector<db::Migration> migrations() {
  // Amounts are whole cents and times unix seconds, except paid_at and the period columns, which
  // are text. The CHECK lists must hold each status the code moves to, such as "void" and
  // "refunded", or the write fails. The partial indexes serve only queries that repeat their
  // condition, as the reference check does with status = 'confirmed'. In money.2 the unique index
  // allows one earning per subject and charge, so recording the same paid period twice fails,
  // while earnings without a charge are not limited.
  return {{"money.1", R"sql(
    CREATE TABLE charges (
      id TEXT PRIMARY KEY,
      kind TEXT NOT NULL CHECK (kind IN ('delivery', 'rental', 'fleet_period', 'solution')),
      subject_id TEXT NOT NULL,
      subject_number TEXT NOT NULL,
      payer_id TEXT NOT NULL REFERENCES users(id),
      amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
      currency TEXT NOT NULL CHECK (currency IN ('SDG', 'USD')),
      status TEXT NOT NULL DEFAULT 'unpaid'
        CHECK (status IN ('unpaid', 'processing', 'paid', 'refunded', 'void')),
      due_at INTEGER,
      period_start TEXT,
      period_end TEXT,
      subject_cancelled INTEGER NOT NULL DEFAULT 0,
      refund_due INTEGER NOT NULL DEFAULT 0,
      created_at INTEGER NOT NULL
    );
    CREATE INDEX charges_subject ON charges (kind, subject_id);
    CREATE INDEX charges_payer ON charges (payer_id);

    -- A receipt uploaded for a charge; confirmed, it pays the whole charge.
    CREATE TABLE payments (
      id TEXT PRIMARY KEY,
      charge_id TEXT NOT NULL REFERENCES charges(id),
      uploader_id TEXT NOT NULL REFERENCES users(id),
      receipt_file_id TEXT NOT NULL REFERENCES files(id),
      note TEXT,
      status TEXT NOT NULL DEFAULT 'uploaded' CHECK (status IN ('uploaded', 'confirmed', 'rejected')),
      reason TEXT,
      reference TEXT,
      refunded_cents INTEGER NOT NULL DEFAULT 0 CHECK (refunded_cents >= 0),
      at INTEGER NOT NULL,
      decided_by TEXT REFERENCES users(id),
      decided_at INTEGER
    );
    CREATE INDEX payments_charge ON payments (charge_id);
    CREATE INDEX payments_status ON payments (status, at);
    CREATE INDEX payments_reference ON payments (reference COLLATE NOCASE) WHERE status = 'confirmed';
    CREATE INDEX payments_receipt ON payments (receipt_file_id);

    CREATE TABLE refunds (
      id INTEGER PRIMARY KEY,
      payment_id TEXT NOT NULL REFERENCES payments(id),
      amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
      reason TEXT NOT NULL,
      by_id TEXT NOT NULL REFERENCES users(id),
      at INTEGER NOT NULL
    );
    CREATE INDEX refunds_payment ON refunds (payment_id);

    CREATE TABLE payouts (
      id TEXT PRIMARY KEY,
      payee_id TEXT NOT NULL REFERENCES users(id),
      currency TEXT NOT NULL CHECK (currency IN ('SDG', 'USD')),
      amount_cents INTEGER NOT NULL,
      reference TEXT NOT NULL,
      paid_at TEXT NOT NULL,
      by_id TEXT NOT NULL REFERENCES users(id),
      at INTEGER NOT NULL
    );
    CREATE INDEX payouts_order ON payouts (paid_at, at);

    CREATE TABLE earnings (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      payee_id TEXT NOT NULL REFERENCES users(id),
      source TEXT NOT NULL,
      subject_id TEXT NOT NULL,
      subject_number TEXT NOT NULL,
      gross_cents INTEGER NOT NULL,
      commission_cents INTEGER NOT NULL,
      net_cents INTEGER NOT NULL,
      currency TEXT NOT NULL CHECK (currency IN ('SDG', 'USD')),
      at INTEGER NOT NULL,
      payout_id TEXT REFERENCES payouts(id)
    );
    CREATE INDEX earnings_unpaid ON earnings (payee_id, currency) WHERE payout_id IS NULL;
    CREATE INDEX earnings_payout ON earnings (payout_id);

    CREATE TABLE bank_accounts (
      id TEXT PRIMARY KEY,
      bank_name TEXT NOT NULL,
      account_name TEXT NOT NULL,
      account_number TEXT NOT NULL,
      currency TEXT NOT NULL CHECK (currency IN ('SDG', 'USD')),
      active INTEGER NOT NULL DEFAULT 1
    );

    -- Percent the platform keeps of each earning.
    INSERT OR IGNORE INTO settings (key, value) VALUES ('commission_delivery', '10'), ('commission_rental', '15');
  )sql"},
          {"money.2", R"sql(
    -- A fleet contract's owner earns once per paid period.
    ALTER TABLE earnings ADD COLUMN charge_id TEXT REFERENCES charges(id);
    CREATE UNIQUE INDEX earnings_by_charge ON earnings (subject_id, charge_id) WHERE charge_id IS NOT NULL;
  )sql"},
          {"money.3", platform::version_column_sql("bank_accounts")},
          {"money.4", R"sql(
    -- The payments list unfiltered, newest first.
    CREATE INDEX payments_newest ON payments (at);
    -- The revenue report: receipts confirmed and refunds made in a range.
    CREATE INDEX payments_decided ON payments (status, decided_at, charge_id);
    CREATE INDEX refunds_made ON refunds (at, payment_id, amount_cents);
    -- What is owed, summed from the index alone; an index of payouts holds
    -- the paid earnings only, so that the unpaid ones are read by theirs.
    DROP INDEX earnings_unpaid;
    CREATE INDEX earnings_unpaid ON earnings (payee_id, currency, net_cents) WHERE payout_id IS NULL;
    DROP INDEX earnings_payout;
    CREATE INDEX earnings_payout ON earnings (payout_id) WHERE payout_id IS NOT NULL;
  )sql"},
          {"money.5", revenue_days_sql()},
          {"money.6", commission_days_sql()},
          {"money.7", R"sql(
    -- The payouts list in its whole order, so a page's keys come from the index.
    DROP INDEX payouts_order;
    CREATE INDEX payouts_newest ON payouts (paid_at, at, id);
  )sql"}};
}

}  // namespace dv::money

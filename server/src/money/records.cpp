// The money area's records: reading, writing and shaping charges, receipts
// and payouts (server/docs/money.md).
#include "money/records.hpp"

#include <stdexcept>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/store.hpp"
#include "money/actions.hpp"
#include "money/charges.hpp"

namespace dv::money {
namespace {

using http::Json;

// Read by position: read_charge takes columns 0 to 9 and charge_json takes 10 to 12. A column
// inserted in the middle shifts both; a new one belongs at the end. A NULL due_at stays NULL
// through strftime.
constexpr const char* charge_columns =
    "id, kind, subject_id, subject_number, payer_id, amount_cents, currency, status, subject_cancelled, refund_due, "
    "strftime('%Y-%m-%dT%H:%M:%SZ', due_at, 'unixepoch'), period_start, period_end";

// Positional initialisation, so the values must follow the member order of Charge as well as the
// order of charge_columns. The two flags are stored as integers.
Charge read_charge(const db::Statement& row) {
  return {row.text(0),    row.text(1), row.text(2), row.text(3),         row.text(4),
          row.integer(5), row.text(6), row.text(7), row.integer(8) != 0, row.integer(9) != 0};
}

// Expects a row selected with charge_columns and already stepped to. The viewer affects only
// can_pay; the other members are the same for everyone. Each call runs one more query, for the
// charge's receipts.
nlohmann::json charge_json(db::Connection& db, const db::Statement& row, const auth::User& viewer) {
  const Charge charge = read_charge(row);
  nlohmann::json json = {{"id", charge.id},
                         {"status", charge.status},
                         {"amount", amount_json(charge.amount_cents)},
                         {"currency", charge.currency},
                         {"can_pay", can_pay(charge, viewer)},
                         {"refund_due", charge.refund_due}};
  // These three members are left out when NULL, so a reader must test for their presence rather
  // than for null.
  if (auto due = row.optional_text(10)) json["due_at"] = *due;
  if (auto start = row.optional_text(11)) json["period_start"] = *start;
  if (auto end = row.optional_text(12)) json["period_end"] = *end;
  auto payments = nlohmann::json::array();
  // Receipts are listed oldest first, and rowid keeps insertion order for those stored within the
  // same second.
  auto receipts = db.query(
      "SELECT id, strftime('%Y-%m-%dT%H:%M:%SZ', at, 'unixepoch'), status, reason, receipt_file_id, refunded_cents "
      "FROM payments WHERE charge_id = ? ORDER BY at, rowid",
      charge.id);
  // Refunds are kept per receipt, so the charge's figure is their total whatever the status of
  // each: 1000 and 500 cents refunded on two receipts give 1500.
  std::int64_t refunded = 0;
  while (receipts.step()) {
    nlohmann::json receipt = {{"id", receipts.text(0)},
                              {"at", receipts.text(1)},
                              {"status", receipts.text(2)},
                              {"receipt_file_id", receipts.text(4)}};
    if (auto reason = receipts.optional_text(3)) receipt["reason"] = *reason;
    refunded += receipts.integer(5);
    payments.push_back(std::move(receipt));
  }
  json["payments"] = std::move(payments);
  json["refunded"] = amount_json(refunded);
  return json;
}

// The columns of a payment as the staff list shows it; `where` picks the rows.
constexpr const char* payment_select =
    "SELECT p.id, p.status, COALESCE(NULLIF(u.organization_name, ''), u.name), c.kind, c.subject_id, "
    "c.subject_number, c.amount_cents, c.currency, strftime('%Y-%m-%dT%H:%M:%SZ', p.at, 'unixepoch'), p.reference, "
    "c.period_start, c.period_end, p.note, p.reason, p.refunded_cents, "
    "c.refund_due AND p.status = 'confirmed' AND p.refunded_cents < c.amount_cents, p.receipt_file_id "
    "FROM payments p JOIN charges c ON c.id = p.charge_id JOIN users u ON u.id = c.payer_id ";

constexpr const char* payee_name = "COALESCE(NULLIF(u.organization_name, ''), u.name)";

// Ends in a space so that a WHERE clause can follow directly. Its column order is the one
// payout_json reads.
const std::string payout_select = std::string("SELECT p.id, p.payee_id, ") + payee_name +
                                  ", p.amount_cents, p.currency, p.reference, p.paid_at "
                                  "FROM payouts p JOIN users u ON u.id = p.payee_id ";

}  // namespace

// ---- charges ----

std::optional<Charge> find_charge(db::Connection& db, const std::string& id) {
  auto row = db.query(std::string("SELECT ") + charge_columns + " FROM charges WHERE id = ?", id);
  if (!row.step()) return std::nullopt;
  return read_charge(row);
}

// The id must belong to an existing charge, since the result of step() is not looked at. Use
// find_charge when the charge may be absent.
nlohmann::json charge_record(db::Connection& db, const std::string& id, const auth::User& viewer) {
  auto row = db.query(std::string("SELECT ") + charge_columns + " FROM charges WHERE id = ?", id);
  row.step();
  return charge_json(db, row, viewer);
}

// With several charges for one subject this gives the earliest, the same one that comes first in
// charges_of. With none it gives JSON null.
nlohmann::json charge_of(db::Connection& db, std::string_view kind, const std::string& subject_id,
                         const auth::User& viewer) {
  auto row = db.query(std::string("SELECT ") + charge_columns +
                          " FROM charges WHERE kind = ? AND subject_id = ? ORDER BY created_at, rowid LIMIT 1",
                      kind, subject_id);
  if (!row.step()) return nullptr;
  return charge_json(db, row, viewer);
}

// A subject without charges gives an empty array, unlike charge_of, which gives null.
nlohmann::json charges_of(db::Connection& db, std::string_view kind, const std::string& subject_id,
                          const auth::User& viewer) {
  auto all = nlohmann::json::array();
  auto row = db.query(std::string("SELECT ") + charge_columns +
                          " FROM charges WHERE kind = ? AND subject_id = ? ORDER BY created_at, rowid",
                      kind, subject_id);
  while (row.step()) all.push_back(charge_json(db, row, viewer));
  return all;
}

// The final return serves every kind not tested above it, so a new kind is called a shipment until
// it gets its own line.
SubjectName subject_name(const Charge& charge) {
  const auto number = " #" + charge.subject_number;
  if (charge.kind == rental) return {"الحجز" + number, "Booking" + number};
  if (charge.kind == fleet_period) return {"عقد الأسطول" + number, "Fleet contract" + number};
  if (charge.kind == solution) return {"الحل" + number, "Solution" + number};
  return {"الشحنة" + number, "Shipment" + number};
}

std::string add_receipt(db::Connection& db, const std::filesystem::path& data_dir, const Charge& charge,
                        const std::string& uploader_id, std::string_view content_type, std::string_view bytes,
                        const std::optional<std::string>& note, std::optional<std::int64_t> at) {
  // Stored first because the payment row needs the file's id. The bytes lie outside the database,
  // so a rollback does not remove them; that is why the writes below are wrapped in a try.
  const auto file = files::store_file(db, data_dir, uploader_id, receipt_purpose, content_type, bytes);
  const std::string id = db::new_id();
  try {
    // The conditions make the status change a claim on the charge: once one receipt has moved it
    // from unpaid to processing, a second matches no row. A cancelled subject matches none either.
    db.run("UPDATE charges SET status = 'processing' WHERE id = ? AND status = 'unpaid' AND subject_cancelled = 0",
           charge.id);
    // Checked before the insert, as db.changes() reports on the latest statement.
    if (db.changes() != 1) throw std::logic_error("charge " + charge.id + " takes no receipt");
    // The receipt starts as 'uploaded', the status payment_list_sql treats as the queue. Without
    // an explicit time it is stamped with the current one.
    db.run(
        "INSERT INTO payments (id, charge_id, uploader_id, receipt_file_id, note, status, at) "
        "VALUES (?, ?, ?, ?, ?, 'uploaded', ?)",
        id, charge.id, uploader_id, file.id, note, at.value_or(auth::unix_now()));
  } catch (...) {
    files::remove_bytes(data_dir, {file.id});  // its row goes with the transaction
    // Rethrown so the caller's transaction fails too; swallowing it could leave a file row whose
    // bytes are gone.
    throw;
  }
  return id;
}

// ---- receipts ----

std::optional<Payment> find_payment(db::Connection& db, const std::string& id) {
  Payment payment;
  std::string charge_id;
  {
    // The block ends this statement before find_charge runs its own query, which is why charge_id
    // is declared outside it.
    auto row = db.query("SELECT id, status, refunded_cents, charge_id FROM payments WHERE id = ?", id);
    if (!row.step()) return std::nullopt;
    payment = {row.text(0), row.text(1), row.integer(2), {}};
    charge_id = row.text(3);
  }
  // Dereferenced without a test, so this relies on every payment pointing at an existing charge.
  payment.charge = *find_charge(db, charge_id);
  return payment;
}

// The indexes follow payment_select. Column 15 is worked out there: on a charge of 10000 cents
// with refund_due set, a confirmed receipt with 4000 refunded is still due, and one with 10000 is
// not.
Json payment_json(const db::Statement& row) {
  Json payment = {{"id", row.text(0)},
                  {"status", row.text(1)},
                  {"client", row.text(2)},
                  {"subject", {{"type", row.text(3)}, {"id", row.text(4)}, {"number", row.text(5)}}},
                  {"amount", amount_json(row.integer(6))},
                  {"currency", row.text(7)},
                  {"at", row.text(8)},
                  {"refunded", amount_json(row.integer(14))},
                  {"refund_due", row.integer(15) != 0},
                  {"receipt_file_id", row.text(16)}};
  // Columns that may be NULL; their member is left out when they are.
  const std::pair<int, const char*> optional_members[] = {
      {9, "reference"}, {10, "period_start"}, {11, "period_end"}, {12, "note"}, {13, "reason"}};
  for (const auto& [column, name] : optional_members)
    if (auto value = row.optional_text(column)) payment[name] = *value;
  return payment;
}

Json payment_record(db::Connection& db, const std::string& id) {
  auto row = db.query(std::string(payment_select) + "WHERE p.id = ?", id);
  // A missing row is treated as a broken assumption, not as a user's mistake: callers pass the id
  // of a receipt they know exists.
  if (!row.step()) throw std::logic_error("payment " + id + " vanished");
  return payment_json(row);
}

// The queue oldest first, so nothing waits forever; decided ones newest first.
http::ListSql<std::string> payment_list_sql(const std::string& status) {
  // Only 'uploaded' is read oldest first. The empty status, meaning every receipt, is newest first
  // like the decided ones.
  const bool oldest_first = status == "uploaded";
  const auto order = [](bool ascending) {
    return ascending ? std::string("ORDER BY p.at, p.rowid") : std::string("ORDER BY p.at DESC, p.rowid DESC");
  };
  // One condition for both cases (`? = '' OR status = ?`) kept the indexes
  // unused: every row was read and sorted for a page of 20. Unfiltered, the
  // status is still bound first, so LIMIT and OFFSET keep their numbers.
  const std::string where = status.empty() ? "?1 = '' " : "p.status = ?1 ";
  // The page's keys come from the index alone; only its 20 rows are joined.
  const auto page_of = [&](bool ascending) {
    // The order appears twice for different reasons: inside, with the page clause, it decides
    // which rows make up the page; outside, it arranges them, because IN promises no order.
    return std::string(payment_select) + "WHERE p.rowid IN (SELECT p.rowid FROM payments p WHERE " + where +
           order(ascending) + http::page_clause(1) + ") " + order(oldest_first);
  };
  auto sql = http::list_sql("SELECT count(*) FROM payments p WHERE " + where, page_of(oldest_first), status);
  // Says that the rows statement already contains its LIMIT and OFFSET, placed inside the
  // subquery.
  sql.holds_page = true;
  // Picks rows counted from the far end but shows them in the usual order. Of 45 rows oldest
  // first, a limit of 5 at offset 0 picks 45 down to 41 and returns them as 41 to 45.
  sql.rows_from_end_sql = page_of(!oldest_first);
  return sql;
}

// Takes its count from the list's own SQL, so the number and the list cannot come to filter
// differently.
std::int64_t count_payments(db::Connection& db, const std::string& status) {
  return http::count_of(db, payment_list_sql(status));
}

// ---- payouts ----

Json payout_json(const db::Statement& row) {
  return {{"id", row.text(0)},       {"payee_id", row.text(1)},
          {"name", row.text(2)},     {"amount", amount_json(row.integer(3))},
          {"currency", row.text(4)}, {"reference", row.text(5)},
          {"paid_at", row.text(6)}};
}

// The payout must exist, as the result of step() is not checked.
Json payout_record(db::Connection& db, const std::string& id) {
  auto row = db.query(payout_select + "WHERE p.id = ?", id);
  row.step();
  return payout_json(row);
}

http::ListSql<> payout_list_sql() {
  // A page's keys come from the index alone; only its rows are joined to their payees.
  const auto page_of = [](bool newest_first) {
    // Every column flips direction, id included; otherwise payouts with equal dates would be
    // picked in an order that is not the exact reverse.
    const std::string order = newest_first ? "paid_at DESC, at DESC, id DESC" : "paid_at, at, id";
    // No value is bound ahead of the page's own, hence 0 where the payments list passes 1. The
    // outer order stays newest first whichever end the keys were picked from.
    return payout_select + "WHERE p.rowid IN (SELECT rowid FROM payouts ORDER BY " + order + http::page_clause(0) +
           ") ORDER BY p.paid_at DESC, p.at DESC, p.id DESC";
  };
  auto sql = http::list_sql("SELECT count(*) FROM payouts", page_of(true));
  sql.holds_page = true;
  sql.rows_from_end_sql = page_of(false);
  return sql;
}

// One entry per payee and currency, sorted by display name, the third selected column. Groups that
// sum to zero or less are dropped inside the subquery, before any payee is looked up.
std::vector<Owed> owed_balances(db::Connection& db) {
  // Summed from the index of unpaid earnings first, then named: joined before
  // summing, every earning looked its payee up.
  auto rows = db.query(std::string("SELECT e.payee_id, e.currency, ") + payee_name +
                       ", u.role, u.phone, e.owed FROM (SELECT payee_id, currency, sum(net_cents) AS owed "
                       "FROM earnings WHERE payout_id IS NULL GROUP BY payee_id, currency HAVING sum(net_cents) > 0) e "
                       "JOIN users u ON u.id = e.payee_id ORDER BY 3, e.payee_id, e.currency");
  std::vector<Owed> owed;
  // Column 1, the currency, goes in fifth place because the values must follow Owed's member
  // order, not that of the query.
  while (rows.step())
    owed.push_back({rows.text(0), rows.text(2), rows.text(3), rows.optional_text(4), rows.text(1), rows.integer(5)});
  return owed;
}

}  // namespace dv::money

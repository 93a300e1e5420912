/*
 * Reads, shows, adds and ends bookings in SQL. find_rental loads the facts that actions and
 * changes work from, while row_json and detail_json build what one user may see from a shared
 * column list. cancel is the common end for a user's cancel and for the unpaid sweep. Only
 * cancel_unpaid opens a transaction here: add_rental and cancel make several writes and rely on
 * the caller to hold one around them.
 */
#include "rentals/records.hpp"

#include <cmath>
#include <vector>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/signed_url.hpp"
#include "http/error.hpp"
#include "money/charges.hpp"
#include "platform/settings.hpp"
#include "rentals/notices.hpp"

namespace dv::rentals {
namespace {

using Json = nlohmann::json;

// NULL stays null in the answer and does not become a zero amount: a vehicle without an owner has
// no net or commission.
Json optional_amount(const db::Statement& row, int column) {
  return row.is_null(column) ? Json(nullptr) : money::amount_json(row.integer(column));
}

// The owner's share is between the platform and the owner: the client sees the price only.
bool sees_share(const auth::User& user, const std::optional<std::string>& owner_id) {
  // An empty owner_id equals no user's id, so the share of a company vehicle is shown to staff
  // only.
  return auth::is_staff(user) || owner_id == user.id;
}

// row_json reads these columns by position, 0 to 13, and detail_json appends its own from 14 on.
// Inserting a column here shifts every later index in both, so change the numbers there together
// with this list.
const std::string row_columns =
    "r.id, r.number, r.status, r.total, r.net, r.currency, v.type, c.name_ar, c.name_en, "
    "COALESCE(NULLIF(org.organization_name, ''), org.name), "
    "strftime('%Y-%m-%dT%H:%M:%SZ', r.start_at, 'unixepoch'), strftime('%Y-%m-%dT%H:%M:%SZ', r.end_at, 'unixepoch'), "
    "v.owner_id, r.organization_id";
// The aliases v, c and org used in the column list come from here, and r from the query itself.
// These are inner joins: a booking whose vehicle, city or organization row is absent drops out of
// the result.
const std::string row_joins =
    " JOIN vehicles v ON v.id = r.vehicle_id JOIN cities c ON c.id = v.city_id "
    "JOIN users org ON org.id = r.organization_id";

}  // namespace

std::optional<Rental> find_rental(db::Connection& db, const std::string& id) {
  // The subselect takes the earliest period's charge of the fleet contract and gives 1 when it is
  // paid, 0 when not. Without a fleet request the comparison with NULL matches nothing, and the
  // column is NULL.
  auto row = db.query(
      "SELECT r.id, r.number, r.status, r.organization_id, v.owner_id, r.start_at, r.fleet_request_id, r.vehicle_id, "
      "r.total, r.commission_percent, r.currency, r.pay_by, r.end_at, (SELECT c.status = 'paid' FROM charges c "
      "WHERE c.kind = 'fleet_period' AND c.subject_id = r.fleet_request_id ORDER BY c.period_start LIMIT 1) "
      "FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id WHERE r.id = ?",
      id);
  if (!row.step()) return std::nullopt;
  Rental rental;
  rental.id = row.text(0);
  rental.number = row.integer(1);
  rental.status = row.text(2);
  rental.organization_id = row.text(3);
  rental.owner_id = row.optional_text(4);
  rental.start_at = row.integer(5);
  rental.fleet = !row.is_null(6);
  rental.vehicle_id = row.text(7);
  rental.total = row.integer(8);
  if (!row.is_null(9)) rental.commission_percent = row.real(9);
  rental.currency = row.text(10);
  // pay_by doubles as the mark of a charge of its own: a booking without a deadline has none, and
  // cancel then leaves the charges alone.
  rental.has_charge = !row.is_null(11);
  rental.end_at = row.integer(12);
  // NULL, meaning no fleet contract or no charge for it yet, counts as not paid.
  rental.first_period_paid = !row.is_null(13) && row.integer(13) != 0;
  return rental;
}

Json row_json(const db::Statement& row, const auth::User& user) {
  const auto owner_id = row.optional_text(12);
  // Set for the vehicle's owner, also when that owner is the client renting it. Staff and other
  // clients get null.
  const bool mine = owner_id && *owner_id == user.id;
  return {{"id", row.text(0)},
          {"number", row.integer(1)},
          {"status", row.text(2)},
          {"mine", mine ? Json("owner") : Json(nullptr)},
          {"total", money::amount_json(row.integer(3))},
          {"net", sees_share(user, owner_id) ? optional_amount(row, 4) : Json(nullptr)},
          {"currency", row.text(5)},
          {"vehicle", {{"type", row.text(6)}, {"city_ar", row.text(7)}, {"city_en", row.text(8)}}},
          {"organization", {{"name", row.text(9)}}},
          {"start_at", row.text(10)},
          {"end_at", row.text(11)}};
}

// The bookings a user sees, as keys (rowid k, number) in number order: ?1
// the user, ?2 the status. An organization sees what it rents and what is
// rented of its own vehicles; an owner only the latter.
ListSql list_sql(const auth::User& user, const std::string& status) {
  const std::string of_status = status.empty() ? "" : " AND r.status = ?2";
  // WHERE 1 is always true; it lets the status and organization conditions be appended with AND,
  // whether or not the other is there.
  const std::string rented = "SELECT r.rowid AS k, r.number AS number FROM rentals r WHERE 1" + of_status;
  // An organization renting its own vehicle matches both halves of its query. UNION drops the
  // double key, so that booking is listed and counted once.
  const std::string owned =
      "SELECT r.rowid AS k, r.number AS number FROM vehicles v JOIN rentals r ON r.vehicle_id = v.id "
      "WHERE v.owner_id = ?1" +
      of_status;
  std::string keys;
  if (auth::is_staff(user))
    keys = rented;
  else if (user.role == "organization")
    keys = rented + " AND r.organization_id = ?1 UNION " + owned;
  else
    keys = owned;
  ListSql sql;
  sql.holds_page = true;
  // Staff totals are kept by status; the others count their own keys.
  sql.count_sql = auth::is_staff(user) ? std::string("SELECT COALESCE(sum(n), 0) FROM rental_tallies") +
                                             (status.empty() ? "" : " WHERE status = ?2")
                                       : "SELECT count(*) FROM (" + keys + ")";
  // The inner query picks one page of keys, and only those rows are joined to vehicles, cities and
  // users. A page near the end can be picked in ascending order with fewer rows to skip; the outer
  // order turns it back, so both forms show the highest number first.
  const auto rows_sql = [&](const char* order) {
    return "SELECT " + row_columns + " FROM (" + keys + " ORDER BY number " + order + http::page_clause(2) +
           ") page JOIN rentals r ON r.rowid = page.k" + row_joins + " ORDER BY r.number DESC";
  };
  sql.rows_sql = rows_sql("DESC");
  sql.rows_from_end_sql = rows_sql("ASC");
  sql.args = {user.id, status};
  return sql;
}

// Makes no check that the user may see the booking: the detail handler settles that first through
// platform::seen. What is checked here is which fields of it the user gets.
Json detail_json(const http::Context& ctx, const std::string& id) {
  const auth::User& user = ctx.user();
  auto row = ctx.db.query("SELECT " + row_columns +
                              ", r.duration, r.unit, r.with_driver, r.notes, r.commission, r.fleet_request_id, "
                              "v.photo_file_id, v.year, v.plate, org.phone, COALESCE(NULLIF(o.organization_name, ''), "
                              "o.name), o.phone, fr.number FROM rentals r" +
                              row_joins +
                              " LEFT JOIN users o ON o.id = v.owner_id "
                              "LEFT JOIN fleet_requests fr ON fr.id = r.fleet_request_id WHERE r.id = ?",
                          id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  // Read without a test because the query above has just found the same id.
  const RentalState state = *find_rental(ctx.db, id);
  const bool staff = auth::is_staff(user);
  const bool client = is_client(user, state);
  Json value = row_json(row, user);
  // The number of columns in row_columns, so extra + n is the nth column appended above, counted
  // from 0. Example: extra + 12 is column 26, the fleet request's number.
  constexpr int extra = 14;
  value["actions"] = allowed_actions(user, state, ctx.config.clock->now());
  value["vehicle"]["photo_url"] =
      ctx.keys.file_urls.path(row.text(extra + 6), auth::unix_now() + files::signed_url_seconds);
  if (!row.is_null(extra + 7)) value["vehicle"]["year"] = row.integer(extra + 7);
  value["vehicle"]["plate"] = row.text(extra + 8);
  value["duration"] = row.integer(extra);
  value["unit"] = row.text(extra + 1);
  value["with_driver"] = row.integer(extra + 2) != 0;
  value["organization"]["phone"] = row.is_null(extra + 9) ? Json(nullptr) : Json(row.text(extra + 9));
  if (staff && state.owner_id)
    value["owner"] = {{"name", row.text(extra + 10)},
                      {"phone", row.is_null(extra + 11) ? Json(nullptr) : Json(row.text(extra + 11))}};
  // The owner learns who rents and how to reach them, not what they wrote to the platform.
  if (staff || client) value["notes"] = row.is_null(extra + 3) ? "" : row.text(extra + 3);
  value["commission"] = sees_share(user, state.owner_id) ? optional_amount(row, extra + 4) : Json(nullptr);
  if (!row.is_null(extra + 5)) {
    value["fleet_request"] = {{"id", row.text(extra + 5)}};
    // The request is joined with LEFT JOIN, so its id can be there without a number; the id is
    // then answered alone.
    if (!row.is_null(extra + 12)) value["fleet_request"]["number"] = row.integer(extra + 12);
  }
  if (staff || client) {
    Json charge = money::charge_of(ctx.db, money::rental, id, user);
    if (!charge.is_null()) value["charge"] = std::move(charge);
  }
  value["history"] = platform::history_entries(ctx.db, history_table, id);
  return value;
}

void cancel(db::Connection& db, const Rental& rental, const std::optional<std::string>& reason,
            const std::optional<std::string>& actor_id) {
  // The rental still holds the status it was loaded with, which is passed as the one to move from.
  // Load it in the same transaction, or the move starts from an outdated status.
  platform::move_status(db, statuses, rental.id, rental.status, "cancelled", actor_id, reason);
  if (rental.has_charge) money::subject_cancelled(db, money::rental, rental.id);
  notices::cancelled(db, rental, reason, actor_id);
}

// Both comparisons are strict, and the end is bound before the start. With 10:00 to 12:00 booked,
// 12:00 to 14:00 is free because 12:00 > 12:00 fails, while 11:00 to 13:00 is held: 10:00 < 13:00
// and 12:00 > 11:00.
bool vehicle_held(db::Connection& db, const std::string& vehicle_id, std::int64_t start, std::int64_t end) {
  return db
      .query(
          "SELECT 1 FROM rentals WHERE vehicle_id = ? AND status IN ('requested', 'confirmed', 'active') "
          "AND start_at < ? AND end_at > ?",
          vehicle_id, end, start)
      .step();
}

// A setting that is absent, not an integer, zero or negative falls back to 24, so the deadline is
// always some hours after the booking.
int unpaid_hours(db::Connection& db) {
  const auto value = platform::setting(db, "unpaid_hours");
  return value && value->is_number_integer() && value->get<int>() > 0 ? value->get<int>() : 24;
}

// Does not look for overlaps: the caller runs vehicle_held first, in the same write transaction,
// or two bookings could take one period.
std::string add_rental(db::Connection& db, const NewRental& rental) {
  std::optional<std::string> owner_id;
  {
    auto vehicle = db.query("SELECT owner_id FROM vehicles WHERE id = ?", rental.vehicle_id);
    if (vehicle.step()) owner_id = vehicle.optional_text(0);
  }
  // Kept as the earning at completion will count it, the percent exactly.
  std::optional<double> percent;
  std::optional<std::int64_t> commission, net;
  // Without an owner all three values stay empty and are stored as NULL. Net is what is left after
  // the commission, not rounded on its own, so the two always add up to the total.
  if (owner_id) {
    percent = money::commission_percent(db, money::rental);
    commission = money::commission_cents(rental.total, *percent);
    net = rental.total - *commission;
  }
  const std::int64_t number = db::next_number(db, "rentals", 3101);
  const std::string id = db::new_id();
  db.run(
      "INSERT INTO rentals (id, number, vehicle_id, organization_id, status, unit, duration, start_at, end_at, "
      "with_driver, notes, total, commission_percent, commission, net, currency, pay_by, fleet_request_id, "
      "created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, number, rental.vehicle_id, rental.organization_id, rental.status, rental.unit, rental.duration,
      rental.start_at, rental.end_at, rental.with_driver, rental.notes, rental.total, percent, commission, net,
      rental.currency, rental.pay_by, rental.fleet_request_id, rental.created_by, auth::unix_now());
  platform::add_history(db, history_table, id, rental.status, std::nullopt, rental.created_by);
  return id;
}

// A deadline equal to now has passed. Bookings without pay_by, such as those a fleet contract pays
// for, never match, because a comparison with NULL is not true.
int cancel_unpaid(db::Connection& db, std::int64_t now) {
  db::Transaction transaction(db);
  // The ids are gathered first and the query closed with its block, because cancel changes the
  // status that the query selects on. An error in one cancel leaves the function before the
  // commit.
  std::vector<std::string> expired;
  {
    // A waiting receipt may be money that arrived: staff decide it.
    auto rows = db.query(
        "SELECT r.id FROM rentals r WHERE r.status = 'requested' AND r.pay_by <= ? AND NOT EXISTS ("
        "SELECT 1 FROM charges c WHERE c.kind = 'rental' AND c.subject_id = r.id AND c.status = 'processing')",
        now);
    while (rows.step()) expired.push_back(rows.text(0));
  }
  for (const auto& id : expired)
    if (const auto rental = find_rental(db, id)) cancel(db, *rental, std::string(unpaid_reason), std::nullopt);
  transaction.commit();
  return static_cast<int>(expired.size());
}

}  // namespace dv::rentals

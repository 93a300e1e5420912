/*
 * Keeps fleet requests and what hangs on them: the offered vehicles in fleet_matches, the rentals
 * and period charges of an approved contract, and the JSON that clients and staff are shown.
 * add_request() creates the row, free_vehicles() finds candidates, save_offer() stores the chosen
 * ones with their prices, and book_contract() turns those saved matches into rentals and charges.
 * Rows are read by column position, so a SELECT and its reader must change together. The writes
 * run several statements without beginning a transaction, so a caller who needs all or nothing
 * must hold one.
 */
#include "fleet/records.hpp"

#include <algorithm>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/signed_url.hpp"
#include "http/error.hpp"
#include "money/charges.hpp"
#include "rentals/interval.hpp"
#include "rentals/records.hpp"
#include "rules/enums.hpp"

namespace dv::fleet {
namespace {

using http::Json;

// Late periods of a request row `r`, as of the parameter `now`.
std::string overdue_count(const std::string& now) {
  // `now` is pasted into the SQL, so it must be a placeholder such as "?1" and not a value. A
  // charge due exactly now already counts as late, and a request that is not approved counts 0.
  return "(SELECT count(*) FROM charges c WHERE r.status = 'approved' AND c.kind = 'fleet_period' "
         "AND c.subject_id = r.id AND c.status = 'unpaid' AND c.due_at <= " +
         now + ")";
}
// Columns 0 to 12, read by number in row_json(). detail_json() appends its own from 13 on, so a
// column added here also moves `extra` and the client id at 18 there. The query around it must
// name the request `r` and its client `o`. Column 8 falls back to the user's name when the
// organization name is null or empty.
std::string row_columns(const std::string& now) {
  return "r.id, r.number, r.status, r.currency, r.quoted_total, r.vehicle_count, r.vehicle_type, r.location, "
         "COALESCE(NULLIF(o.organization_name, ''), o.name), r.start_date, r.end_date, " +
         overdue_count(now) + ", strftime('%Y-%m-%dT%H:%M:%SZ', r.created_at, 'unixepoch')";
}

Json row_json(const db::Statement& row, const auth::User& user) {
  Json value = {{"id", row.text(0)},
                {"number", row.integer(1)},
                {"status", row.text(2)},
                {"overdue_periods", row.integer(11)},
                {"vehicle_count", row.integer(5)},
                {"vehicle_type", row.text(6)},
                {"location", row.text(7)},
                {"start_date", row.text(9)},
                {"end_date", row.text(10)},
                {"created_at", row.text(12)}};
  // save_offer() and clear_offer() set and clear total and currency together, so testing the total
  // covers both.
  if (!row.is_null(4)) {
    value["quoted_total"] = money::amount_json(row.integer(4));
    value["currency"] = row.text(3);
  }
  if (auth::is_staff(user)) value["organization"] = {{"name", row.text(8)}};
  return value;
}

// The owner is a LEFT JOIN because a vehicle may have none and must still be listed. The photo
// paths are signed for a limited time from this call, so the result is meant for answering and not
// for keeping.
Json matches_json(const http::Context& ctx, const std::string& id, bool with_owner) {
  auto rows = ctx.db.query(
      "SELECT m.vehicle_id, v.photo_file_id, v.type, v.year, c.name_ar, c.name_en, v.plate, "
      "COALESCE(NULLIF(o.organization_name, ''), o.name), m.unit, m.price FROM fleet_matches m "
      "JOIN vehicles v ON v.id = m.vehicle_id JOIN cities c ON c.id = v.city_id "
      "LEFT JOIN users o ON o.id = v.owner_id WHERE m.request_id = ? ORDER BY m.position",
      id);
  Json matches = Json::array();
  while (rows.step()) {
    Json match = {{"vehicle_id", rows.text(0)},
                  {"photo_url", ctx.keys.file_urls.path(rows.text(1), auth::unix_now() + files::signed_url_seconds)},
                  {"type", rows.text(2)},
                  {"city_ar", rows.text(4)},
                  {"city_en", rows.text(5)},
                  {"plate", rows.text(6)},
                  {"unit", rows.text(8)},
                  {"price", money::amount_json(rows.integer(9))}};
    if (!rows.is_null(3)) match["year"] = rows.integer(3);
    // The client's counterparty is the platform: it is not told whose vehicle it rents.
    if (with_owner && !rows.is_null(7)) match["owner"] = rows.text(7);
    matches.push_back(std::move(match));
  }
  return matches;
}

// The join to fleet_matches serves the order alone: rentals come as the vehicles were offered. A
// rental whose match is gone is still listed, ahead of the others, since SQLite sorts nulls first.
Json rentals_json(db::Connection& db, const std::string& id) {
  auto rows = db.query(
      "SELECT r.id, r.number, v.type, v.plate, r.status FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id "
      "LEFT JOIN fleet_matches m ON m.request_id = r.fleet_request_id AND m.vehicle_id = r.vehicle_id "
      "WHERE r.fleet_request_id = ? ORDER BY m.position, r.number",
      id);
  Json rentals = Json::array();
  while (rows.step())
    rentals.push_back({{"id", rows.text(0)},
                       {"number", rows.integer(1)},
                       {"type", rows.text(2)},
                       {"plate", rows.text(3)},
                       {"status", rows.text(4)}});
  return rentals;
}

}  // namespace

std::optional<Request> find_request(db::Connection& db, const std::string& id) {
  auto row = db.query(
      "SELECT id, number, status, organization_id, vehicle_type, vehicle_count, start_date, end_date, with_driver, "
      "currency, quoted_total FROM fleet_requests WHERE id = ?",
      id);
  if (!row.step()) return std::nullopt;
  Request request;
  request.id = row.text(0);
  request.number = row.integer(1);
  request.status = row.text(2);
  request.organization_id = row.text(3);
  request.vehicle_type = row.text(4);
  request.vehicle_count = row.integer(5);
  request.start_date = row.text(6);
  request.end_date = row.text(7);
  request.with_driver = row.integer(8) != 0;
  request.currency = row.optional_text(9);
  if (!row.is_null(10)) request.quoted_total = row.integer(10);
  return request;
}

// Throws 404 for an unknown id but does not test whether the user may see the request; that has to
// be settled before the call. The user decides which actions are listed and whether the client's
// contact details and the vehicles' owners are included.
Json detail_json(const http::Context& ctx, const auth::User& user, const std::string& id) {
  auto row = ctx.db.query("SELECT " + row_columns("?1") +
                              ", r.with_driver, r.requirements, r.attachment_file_id, o.name, o.phone, "
                              "r.organization_id FROM fleet_requests r JOIN users o ON o.id = r.organization_id "
                              "WHERE r.id = ?2",
                          ctx.config.clock->now(), id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  const RequestState state{row.text(2), row.text(18)};
  const bool staff = auth::is_staff(user);
  Json value = row_json(row, user);
  // The first column after those of row_columns(): 13 is with_driver, 14 the requirements, 15 the
  // attachment, 16 and 17 the contact's name and phone, and 18 the client's id used for `state`
  // above.
  constexpr int extra = 13;
  value["actions"] = allowed_actions(user, state);
  value["with_driver"] = row.integer(extra) != 0;
  if (!row.is_null(extra + 1)) value["requirements"] = row.text(extra + 1);
  if (!row.is_null(extra + 2)) value["attachment_file_id"] = row.text(extra + 2);
  if (staff) {
    value["organization"]["contact_person"] = row.text(extra + 3);
    value["organization"]["phone"] = row.is_null(extra + 4) ? Json(nullptr) : Json(row.text(extra + 4));
  }
  value["matches"] = matches_json(ctx, id, staff);
  value["rentals"] = rentals_json(ctx.db, id);
  value["charges"] = money::charges_of(ctx.db, money::fleet_period, id, user);
  value["history"] = platform::history_entries(ctx.db, history_table, id);
  return value;
}

// Staff list every request and others just their own; an empty `status` means any status. The `IS
// NOT NULL` conditions hold for whatever text is bound, the empty one included, and keep ?1 and ?2
// in use when there is nothing to filter by.
http::ListSql<std::string, std::string, std::int64_t> request_list_sql(const auth::User& user,
                                                                       const std::string& status, bool overdue,
                                                                       std::int64_t now) {
  // Values bound in the conditions themselves: joined in from a one-row
  // `WITH p` they kept the order's index unused, every row sorted for a
  // page. The rows name `now` last, so LIMIT and OFFSET keep their numbers.
  std::string where = auth::is_staff(user) ? " WHERE ?1 IS NOT NULL" : " WHERE r.organization_id = ?1";
  where += status.empty() ? " AND ?2 IS NOT NULL" : " AND r.status = ?2";
  // Repeats the subquery behind the overdue_periods column, so the filter keeps exactly the rows
  // that show a count above 0.
  if (overdue) where += " AND " + overdue_count("?3") + " > 0";
  const std::string joins = " JOIN users o ON o.id = r.organization_id";
  // The count goes without the join because the conditions read `r` alone; the row columns need
  // `o` for the client's name.
  return http::list_sql(
      "SELECT count(*) FROM fleet_requests r" + where,
      "SELECT " + row_columns("?3") + " FROM fleet_requests r" + joins + where + " ORDER BY r.number DESC", user.id,
      status, now);
}

Json list_entry(const db::Statement& row, const auth::User& user) { return row_json(row, user); }

// Built from the list's own SQL, so the number and the rows follow the same conditions.
std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& status, bool overdue,
                          std::int64_t now) {
  return http::count_of(db, request_list_sql(user, status, overdue, now));
}

// Expects a body that has been checked: at() throws on a missing member and get() on a wrong type.
// The client and the actor are separate because staff may enter a request for a client.
Request add_request(db::Connection& db, const Json& body, const std::string& organization_id,
                    const std::string& actor_id) {
  const std::int64_t number = db::next_number(db, "fleet_requests", 2001);
  const std::string id = db::new_id();
  const auto now = auth::unix_now();
  // The attachment's column ends in "file_id", which is how the upload counts as taken up and
  // escapes files::forget_unused().
  db.run(
      "INSERT INTO fleet_requests (id, number, organization_id, status, vehicle_type, vehicle_count, start_date, "
      "end_date, location, with_driver, requirements, attachment_file_id, created_by, created_at, updated_at) "
      "VALUES (?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, number, organization_id, body.at("vehicle_type").get<std::string>(),
      body.at("vehicle_count").get<std::int64_t>(), body.at("start_date").get<std::string>(),
      body.at("end_date").get<std::string>(), body.at("location").get<std::string>(),
      body.at("with_driver").get<bool>(), http::text_member(body, "requirements"),
      http::text_member(body, "attachment_file_id"), actor_id, now, now);
  // The first history entry repeats the status just inserted; the two must stay the same.
  platform::add_history(db, history_table, id, "pending", std::nullopt, actor_id);
  // The row was inserted on this same connection, so the lookup finds it and the dereference
  // holds.
  return *find_request(db, id);
}

// Gives the listing types that may fill a request's vehicle type. A type not named here gives an
// empty list, and free_vehicles() then finds nothing.
std::vector<std::string_view> serving_types(std::string_view fleet_type) {
  // A heavy truck does not serve a light truck request: the roads and loads
  // the client has in mind may not suit it; `other` lets staff choose.
  if (fleet_type == "suv_4x4" || fleet_type == "pickup") return {"hilux_4x4"};
  if (fleet_type == "minibus") return {"mini_bus"};
  if (fleet_type == "light_truck") return {"medium_truck"};
  if (fleet_type == "other")
    return {rules::enums::listing_vehicle_types.begin(), rules::enums::listing_vehicle_types.end()};
  return {};
}

// Narrows in three steps: the SQL keeps approved, listed vehicles that are not the client's own,
// the loop keeps the types that serve the request, and the check for other bookings comes last
// because it is made once per vehicle left.
std::vector<FreeVehicle> free_vehicles(db::Connection& db, const Request& request, const Contract& contract) {
  const auto types = serving_types(request.vehicle_type);
  // The same bounds book_contract() gives its rentals, so the span checked is the span booked. For
  // use from 1 to 30 June, contract.end is 1 July and the whole of 30 June is covered.
  const std::int64_t start_at = rentals::khartoum_start(contract.start);
  const std::int64_t end_at = rentals::khartoum_start(contract.end);
  std::vector<FreeVehicle> free;
  // `owner_id IS NULL OR` is needed because comparing null with `!=` is not true in SQL, and
  // vehicles without an owner would drop out. `? = 0 OR` lets all vehicles through when no driver
  // is wanted.
  auto rows = db.query(
      "SELECT v.id, v.type, v.year, c.name_ar, c.name_en, v.plate, COALESCE(NULLIF(o.organization_name, ''), o.name), "
      "v.owner_id IS NULL FROM vehicles v JOIN cities c ON c.id = v.city_id LEFT JOIN users o ON o.id = v.owner_id "
      "WHERE v.approval = 'approved' AND v.service_status = 'listed' AND (v.owner_id IS NULL OR v.owner_id != ?) "
      "AND (? = 0 OR v.driver_available = 1)",
      request.organization_id, request.with_driver);
  while (rows.step()) {
    const std::string type = rows.text(1);
    if (std::find(types.begin(), types.end(), type) == types.end()) continue;
    FreeVehicle vehicle;
    vehicle.id = rows.text(0);
    vehicle.type = type;
    if (!rows.is_null(2)) vehicle.year = rows.integer(2);
    vehicle.city_ar = rows.text(3);
    vehicle.city_en = rows.text(4);
    vehicle.plate = rows.text(5);
    // Column 7 is `owner_id IS NULL`, so 0 means the vehicle has an owner.
    if (rows.integer(7) == 0) vehicle.owner = rows.text(6);
    free.push_back(std::move(vehicle));
  }
  std::erase_if(free,
                [&](const FreeVehicle& vehicle) { return rentals::vehicle_held(db, vehicle.id, start_at, end_at); });
  const auto& order = rules::enums::listing_vehicle_types;
  // A type's place in listing_vehicle_types is its rank, and a type missing there would rank last.
  // Plates break ties within a type.
  const auto rank = [&](const std::string& type) {
    return std::find(order.begin(), order.end(), type) - order.begin();
  };
  std::sort(free.begin(), free.end(), [&](const FreeVehicle& a, const FreeVehicle& b) {
    return std::pair(rank(a.type), a.plate) < std::pair(rank(b.type), b.plate);
  });
  return free;
}

// Names each vehicle's owner, which matches_json() withholds from clients, so this answer is for
// staff.
Json free_vehicles_json(db::Connection& db, const Request& request, const Contract& contract) {
  Json data = Json::array();
  for (const FreeVehicle& vehicle : free_vehicles(db, request, contract)) {
    Json entry = {{"id", vehicle.id},           {"type", vehicle.type},   {"city_ar", vehicle.city_ar},
                  {"city_en", vehicle.city_en}, {"plate", vehicle.plate}, {"prices", Json::array()}};
    if (vehicle.year) entry["year"] = *vehicle.year;
    if (vehicle.owner) entry["owner"] = *vehicle.owner;
    // Hour prices come first, then day, then the rest. A missing driver price is given as 0.
    auto prices = db.query(
        "SELECT unit, price, COALESCE(driver_price, 0) FROM vehicle_prices WHERE vehicle_id = ? "
        "ORDER BY CASE unit WHEN 'hour' THEN 0 WHEN 'day' THEN 1 ELSE 2 END",
        vehicle.id);
    while (prices.step())
      entry["prices"].push_back({{"unit", prices.text(0)},
                                 {"price", money::amount_json(prices.integer(1))},
                                 {"driver_price", money::amount_json(prices.integer(2))}});
    data.push_back(std::move(entry));
  }
  return data;
}

// An unknown vehicle is named by its id, so the caller still has something to show.
std::string plate_of(db::Connection& db, const std::string& vehicle_id) {
  auto row = db.query("SELECT plate FROM vehicles WHERE id = ?", vehicle_id);
  return row.step() ? row.text(0) : vehicle_id;
}

// The last column tells whether the vehicle is still approved and listed now, which may have
// changed since the offer. book_contract() does not read it, so a caller who cares must look
// before booking.
std::vector<Match> matches_of(db::Connection& db, const std::string& request_id) {
  auto rows = db.query(
      "SELECT m.vehicle_id, v.plate, m.unit, m.price, v.approval = 'approved' AND v.service_status = 'listed' "
      "FROM fleet_matches m JOIN vehicles v ON v.id = m.vehicle_id WHERE m.request_id = ? ORDER BY m.position",
      request_id);
  std::vector<Match> matches;
  while (rows.step())
    matches.push_back({rows.text(0), rows.text(1), rows.text(2), rows.integer(3), rows.integer(4) != 0});
  return matches;
}

// Replaces the whole offer, so vehicles left out of the new one disappear. The lists run in
// parallel, vehicle_ids[n] at prices[n], and vehicle_ids must be at least as long as prices.
// Positions count from 1 and keep the given order for every later reading. `total` is stored as
// passed, and the status is left to the caller.
void save_offer(db::Connection& db, const std::string& request_id, const std::vector<std::string>& vehicle_ids,
                const std::vector<Price>& prices, const std::string& currency, std::int64_t total) {
  db.run("DELETE FROM fleet_matches WHERE request_id = ?", request_id);
  for (std::size_t n = 0; n < prices.size(); ++n)
    db.run("INSERT INTO fleet_matches (request_id, position, vehicle_id, unit, price) VALUES (?, ?, ?, ?, ?)",
           request_id, static_cast<std::int64_t>(n + 1), vehicle_ids[n], prices[n].unit, prices[n].cents);
  db.run("UPDATE fleet_requests SET currency = ?, quoted_total = ? WHERE id = ?", currency, total, request_id);
}

// Undoes save_offer() in full: with the total null again, row_json() shows neither total nor
// currency.
void clear_offer(db::Connection& db, const std::string& request_id) {
  db.run("DELETE FROM fleet_matches WHERE request_id = ?", request_id);
  db.run("UPDATE fleet_requests SET currency = NULL, quoted_total = NULL WHERE id = ?", request_id);
}

nlohmann::json audited_fields(db::Connection& db, const std::string& request_id) {
  const auto request = find_request(db, request_id);
  if (!request) throw http::Error(404, "NOT_FOUND");
  // Keyed by vehicle id instead of listed, so offering the same vehicles in another order does not
  // show up as a change.
  nlohmann::json matches = nlohmann::json::object();
  for (const Match& match : matches_of(db, request_id))
    matches[match.vehicle_id] = {{"unit", match.unit}, {"price", money::amount_json(match.price)}};
  return {
      {"status", request->status},
      {"currency", request->currency ? nlohmann::json(*request->currency) : nlohmann::json(nullptr)},
      {"quoted_total", request->quoted_total ? money::amount_json(*request->quoted_total) : nlohmann::json(nullptr)},
      {"matches", std::move(matches)}};
}

// Makes one rental for each offered vehicle and one charge for each period over all of them. The
// request's dates must be valid, since contract_of() is dereferenced unchecked, and an offer must
// have been saved, or there are no matches to book.
Booked book_contract(db::Connection& db, const Request& request, std::int64_t approved_at,
                     const std::string& actor_id) {
  const Contract contract = *contract_of(request.start_date, request.end_date);
  const std::int64_t days = days_of(contract);
  // 0 stands for a contract that is not whole months. A month price would then book a duration and
  // total of 0, so month prices must have been refused for such a contract before this point.
  const std::int64_t months = whole_months(contract).value_or(0);
  Booked booked;
  std::vector<Price> prices;
  for (const Match& match : matches_of(db, request.id)) {
    rentals::NewRental booking;
    booking.vehicle_id = match.vehicle_id;
    booking.organization_id = request.organization_id;
    booking.status = "confirmed";
    booking.unit = match.unit;
    // For 1 to 30 June, days is 30 and months is 1: a day price of 5000 cents totals 150000, a
    // month price of 120000 stays 120000. earn_paid_periods() later divides total by duration to
    // get the price back, so both must be in the match's unit.
    booking.duration = match.unit == "month" ? months : days;
    booking.start_at = rentals::khartoum_start(contract.start);
    booking.end_at = rentals::khartoum_start(contract.end);
    booking.with_driver = request.with_driver;
    booking.total = match.price * booking.duration;
    booking.currency = request.currency.value_or("SDG");
    booking.fleet_request_id = request.id;
    booking.created_by = actor_id;
    booked.rentals.push_back(rentals::add_rental(db, booking));
    // Collected for periods_of(), which needs the prices of all vehicles at once; the charges
    // therefore add up to the rentals' totals.
    prices.push_back({match.unit, match.price});
  }
  const int hours = rentals::unpaid_hours(db);
  for (const Period& period : periods_of(contract, prices)) {
    money::NewCharge charge;
    charge.kind = money::fleet_period;
    charge.subject_id = request.id;
    charge.subject_number = std::to_string(request.number);
    charge.payer_id = request.organization_id;
    charge.amount_cents = period.amount;
    charge.currency = request.currency.value_or("SDG");
    charge.due_at = due_at(period.start, approved_at, hours);
    // earn_paid_periods() finds a period's charge by this text. The end is exclusive, so a period
    // through 30 June is stored as ending on 1 July.
    charge.period_start = rentals::date_text(period.start);
    charge.period_end = rentals::date_text(period.end);
    booked.charges.push_back(money::create_charge(db, charge));
    // Periods come in calendar order, so the first charge made is the contract's first period,
    // whose amount and due time tell_approved() passes to the client. due_at was set just above,
    // so it has a value.
    if (booked.charges.size() == 1) {
      booked.first_amount = period.amount;
      booked.first_due = *charge.due_at;
    }
  }
  return booked;
}

// Counts late periods over all requests with the same conditions as overdue_count(); a change to
// what counts as late belongs in both.
std::int64_t overdue_periods(db::Connection& db, std::int64_t now) {
  auto row = db.query(
      "SELECT count(*) FROM charges c JOIN fleet_requests r ON r.id = c.subject_id WHERE c.kind = 'fleet_period' "
      "AND c.status = 'unpaid' AND c.due_at <= ? AND r.status = 'approved'",
      now);
  // count(*) without grouping returns one row even when nothing matches, so the step needs no
  // check.
  row.step();
  return row.integer(0);
}

}  // namespace dv::fleet

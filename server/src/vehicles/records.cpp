/*
 * Reads vehicles with their prices into JSON and writes them back from request bodies. The list
 * and the single record share one column list and row_json, while the public view has its own
 * narrower query. check_body and check_driver_prices only refuse; add_vehicle, change_vehicle and
 * set_driver_prices write without checking, so the checks have to come first. A write takes
 * several statements and no transaction is opened here, so a caller who needs all or nothing must
 * hold one.
 */
#include "vehicles/records.hpp"

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/signed_url.hpp"
#include "files/store.hpp"
#include "http/error.hpp"
#include "money/charges.hpp"
#include "rules/normalize.hpp"
#include "users/search.hpp"

namespace dv::vehicles {
namespace {

using http::Json;

// A file's server path, signed for a short while; the console adds the origin.
Json file_url(const http::Context& ctx, const std::optional<std::string>& file_id) {
  if (!file_id) return nullptr;
  return ctx.keys.file_urls.path(*file_id, auth::unix_now() + files::signed_url_seconds);
}

// Read by position, 0 for v.id to 16 for v.version, in row_json and record_json: a new column goes
// at the end, or the numbers in both must move. An owner whose organization name is NULL or empty
// is shown by the account's own name.
const std::string row_columns =
    "v.id, v.type, v.plate, v.approval, v.service_status, c.name_ar, c.name_en, v.owner_id, "
    "COALESCE(NULLIF(o.organization_name, ''), o.name), o.phone, v.city_id, v.year, v.driver_available, "
    "v.photo_file_id, v.licence_file_id, v.rejection_reason, v.version";
// The LEFT JOIN keeps company vehicles, which have no owner row to match. The city is an inner
// join, so a vehicle without a matching city would drop out.
const std::string row_joins = " JOIN cities c ON c.id = v.city_id LEFT JOIN users o ON o.id = v.owner_id";

Json row_json(const db::Statement& row) {
  // Ownership is judged by owner_id itself, not by the joined name, which is also NULL when the
  // owner's row is not found.
  const bool company = row.is_null(7);
  return {{"id", row.text(0)},
          {"type", row.text(1)},
          {"plate", row.text(2)},
          {"approval", row.text(3)},
          {"service_status", row.text(4)},
          {"city", {{"name_ar", row.text(5)}, {"name_en", row.text(6)}}},
          {"company_owned", company},
          {"owner", company ? Json(nullptr) : Json{{"name", row.text(8)}}},
          {"version", row.integer(16)}};
}

// Company vehicles have no owner member at all.
Json without_empty_owner(Json row) {
  if (row["owner"].is_null()) row.erase("owner");
  return row;
}

// One entry for each priced unit, hour first, then day, then the rest; an empty array when nothing
// is priced. A driver_price of null means none has been set for that unit.
Json prices_of(db::Connection& db, const std::string& id) {
  auto rows = db.query(
      "SELECT unit, price, driver_price FROM vehicle_prices WHERE vehicle_id = ? "
      "ORDER BY CASE unit WHEN 'hour' THEN 1 WHEN 'day' THEN 2 ELSE 3 END",
      id);
  Json prices = Json::array();
  while (rows.step())
    prices.push_back({{"unit", rows.text(0)},
                      {"price", money::amount_json(rows.integer(1))},
                      {"driver_price", rows.is_null(2) ? Json(nullptr) : money::amount_json(rows.integer(2))}});
  return prices;
}

// A file the vehicle may carry: the current one, or one of the right purpose
// uploaded by the acting user or by staff, so nobody attaches another
// client's document.
void check_file(db::Connection& db, const auth::User& user, const char* field, const std::string& file_id,
                std::string_view purpose, const std::optional<std::string>& current) {
  // The vehicle's present file passes without a lookup, so an edit that leaves it alone is not
  // refused because someone else uploaded it.
  if (current && *current == file_id) return;
  const auto file = files::find_file(db, file_id);
  bool fits = file && file->purpose == purpose;
  if (fits && file->owner_id != user.id) {
    auto uploader = db.query("SELECT role FROM users WHERE id = ?", file->owner_id);
    // The uploader's role is read as it stands now, and an uploader with no row counts as not
    // fitting.
    fits = uploader.step() && (uploader.text(0) == "admin" || uploader.text(0) == "employee");
  }
  if (!fits) http::refuse_field(field, "invalid_value");
}

// Writes the prices; the driver price of a unit still priced is kept.
void save_prices(db::Connection& db, const std::string& id, const Json& prices) {
  std::string units;
  for (const Json& one : prices) {
    const std::string unit = one.at("unit");
    // On a conflict only price is overwritten, which is how driver_price survives; deleting and
    // inserting again would lose it. If a unit comes twice, the later price stays.
    db.run(
        "INSERT INTO vehicle_prices (vehicle_id, unit, price) VALUES (?, ?, ?) "
        "ON CONFLICT (vehicle_id, unit) DO UPDATE SET price = excluded.price",
        id, unit, money::to_cents(one.at("price").get<double>()));
    units += (units.empty() ? "" : ",") + unit;
  }
  // Deletes the units the body no longer names. With units "hour", the text searched is ",hour,":
  // a stored day looks for ",day,", gets 0 and is deleted, while hour is found and stays. The
  // commas on both sides keep a unit from matching part of a longer name. An empty price list
  // gives ",,", so every price goes.
  db.run("DELETE FROM vehicle_prices WHERE vehicle_id = ? AND instr(',' || ? || ',', ',' || unit || ',') = 0", id,
         units);
}

// A year may be absent.
std::optional<std::int64_t> year_of(const Json& body) {
  const auto found = body.find("year");
  // An explicit null counts as absent too; reading it as a number would throw.
  if (found == body.end() || found->is_null()) return std::nullopt;
  return found->get<std::int64_t>();
}

}  // namespace

// Finds a vehicle in whatever approval or service status; what the user may see or do is left to
// the rules in actions.cpp. Only owner_id is read as optional.
std::optional<Vehicle> find_vehicle(db::Connection& db, const std::string& id) {
  auto row = db.query(
      "SELECT id, owner_id, approval, service_status, type, plate, photo_file_id, licence_file_id "
      "FROM vehicles WHERE id = ?",
      id);
  if (!row.step()) return std::nullopt;
  Vehicle vehicle;
  vehicle.id = row.text(0);
  vehicle.owner_id = row.optional_text(1);
  vehicle.approval = row.text(2);
  vehicle.service_status = row.text(3);
  vehicle.type = row.text(4);
  vehicle.plate = row.text(5);
  vehicle.photo_file_id = row.text(6);
  vehicle.licence_file_id = row.text(7);
  return vehicle;
}

// Starts from the list's row and adds the details. It does not ask who is reading, so access must
// be settled before the call.
Json record_json(const http::Context& ctx, const std::string& id) {
  auto row = ctx.db.query("SELECT " + row_columns + " FROM vehicles v" + row_joins + " WHERE v.id = ?", id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  Json record = row_json(row);
  // Only for an owned vehicle: setting a phone on the company's null owner would turn it into an
  // object, and without_empty_owner would no longer remove it.
  if (!row.is_null(7)) record["owner"]["phone"] = row.is_null(9) ? Json(nullptr) : Json(row.text(9));
  record["city_id"] = row.text(10);
  record["year"] = row.is_null(11) ? Json(nullptr) : Json(row.integer(11));
  record["driver_available"] = row.integer(12) != 0;
  record["prices"] = prices_of(ctx.db, id);
  record["photo_file_id"] = row.text(13);
  record["photo_url"] = file_url(ctx, row.text(13));
  record["licence_file_id"] = row.text(14);
  record["rejection_reason"] = row.is_null(15) ? Json(nullptr) : Json(row.text(15));
  return without_empty_owner(std::move(record));
}

// Searched as plates are stored, so " ab  12" finds "AB 12".
http::ListSql<std::string, std::string, std::string> vehicle_list_sql(const auth::User& user,
                                                                      const std::string& approval,
                                                                      const std::string& search) {
  // A search that normalises to nothing is treated as no search.
  const std::string q = rules::normalize_plate(search);
  // Values bound in the conditions themselves: joined in from a one-row
  // `WITH p` they kept the order's index unused, every row sorted for a
  // page. A filter left out still names its parameter, so that LIMIT and
  // OFFSET, added last, keep their numbers.
  std::string where = auth::is_staff(user) ? " WHERE ?1 IS NOT NULL" : " WHERE v.owner_id = ?1";
  where += approval.empty() ? " AND ?2 IS NOT NULL" : " AND v.approval = ?2";
  where += q.empty() ? " AND ?3 IS NOT NULL" : " AND v.plate LIKE ?3 ESCAPE '\\'";
  // The count needs no joins because the conditions name only columns of vehicles. The three
  // values are bound whichever filters are in use: an empty approval is still a text and an empty
  // search becomes "%%", so the IS NOT NULL conditions hold. The id settles the order of vehicles
  // with the same created_at, so that pages neither repeat nor skip one.
  return http::list_sql(
      "SELECT count(*) FROM vehicles v" + where,
      "SELECT " + row_columns + " FROM vehicles v" + row_joins + where + " ORDER BY v.created_at DESC, v.id", user.id,
      approval, users::like_pattern(q));
}

Json list_entry(const db::Statement& row) { return without_empty_owner(row_json(row)); }

std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& approval) {
  // Built from the list's own SQL, so the total follows the same conditions as the rows.
  return http::count_of(db, vehicle_list_sql(user, approval, ""));
}

// Answers only for a vehicle both approved and listed; a paused one and an unknown id give the
// same empty result. Plate, owner and licence file are left out.
std::optional<Json> public_json(const http::Context& ctx, const std::string& id) {
  auto row = ctx.db.query(
      "SELECT v.type, c.name_ar, c.name_en, v.year, v.driver_available, v.photo_file_id FROM vehicles v "
      "JOIN cities c ON c.id = v.city_id WHERE v.id = ? AND v.approval = 'approved' AND v.service_status = 'listed'",
      id);
  if (!row.step()) return std::nullopt;
  return Json{{"id", id},
              {"type", row.text(0)},
              {"city", {{"name_ar", row.text(1)}, {"name_en", row.text(2)}}},
              {"year", row.is_null(3) ? Json(nullptr) : Json(row.integer(3))},
              {"driver_available", row.integer(4) != 0},
              {"prices", prices_of(ctx.db, id)},
              {"photo_url", file_url(ctx, row.text(5))}};
}

// The roles repeat those of is_owner_role in actions.cpp; a change to one needs the other.
bool is_active_owner(db::Connection& db, const std::string& user_id) {
  return db
      .query(
          "SELECT 1 FROM users WHERE id = ? AND role IN ('organization', 'vehicle_partner') "
          "AND status = 'active' AND deleted_at IS NULL",
          user_id)
      .step();
}

// Checks what needs the database: the city is active, the plate is free and the files may be used.
// current is null for a new vehicle; for an edit it is the vehicle as stored.
void check_body(http::Context& ctx, const Json& body, const Vehicle* current) {
  const auth::User& user = ctx.user();
  if (!ctx.db.query("SELECT 1 FROM cities WHERE id = ? AND active = 1", body.at("city_id").get<std::string>()).step())
    http::refuse_field("city_id", "invalid_value");
  const std::string plate = body.at("plate");
  // For a new vehicle the second value is NULL, and `id IS NOT NULL` lets any vehicle with the
  // plate count as a clash; `<>` would match nothing there. For an edit it leaves out the vehicle
  // itself, which may keep its plate.
  if (ctx.db
          .query("SELECT 1 FROM vehicles WHERE plate = ? AND id IS NOT ?", plate,
                 current ? std::optional(current->id) : std::nullopt)
          .step())
    http::refuse_field("plate", "taken");
  check_file(ctx.db, user, "photo_file_id", body.at("photo_file_id"), photo_purpose,
             current ? std::optional(current->photo_file_id) : std::nullopt);
  check_file(ctx.db, user, "licence_file_id", body.at("licence_file_id"), licence_purpose,
             current ? std::optional(current->licence_file_id) : std::nullopt);
}

// Approval and service status are not named in the insert, so the table's defaults decide them. An
// empty owner_id makes it a company vehicle.
std::string add_vehicle(db::Connection& db, const std::optional<std::string>& owner_id, const Json& body) {
  const std::string id = db::new_id();
  const auto now = auth::unix_now();
  db.run(
      "INSERT INTO vehicles (id, owner_id, type, plate, city_id, year, driver_available, photo_file_id, "
      "licence_file_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, owner_id, body.at("type").get<std::string>(), body.at("plate").get<std::string>(),
      body.at("city_id").get<std::string>(), year_of(body), body.at("driver_available").get<bool>(),
      body.at("photo_file_id").get<std::string>(), body.at("licence_file_id").get<std::string>(), now, now);
  save_prices(db, id, body.at("prices"));
  return id;
}

// Owner, approval, service status and rejection reason stay as they were; if an edit calls for a
// new review, the caller has to see to it.
void change_vehicle(db::Connection& db, const std::string& id, const Json& body) {
  db.run(
      "UPDATE vehicles SET type = ?, plate = ?, city_id = ?, year = ?, driver_available = ?, "
      "photo_file_id = ?, licence_file_id = ?, updated_at = ? WHERE id = ?",
      body.at("type").get<std::string>(), body.at("plate").get<std::string>(), body.at("city_id").get<std::string>(),
      year_of(body), body.at("driver_available").get<bool>(), body.at("photo_file_id").get<std::string>(),
      body.at("licence_file_id").get<std::string>(), auth::unix_now(), id);
  // This keeps the driver prices of units still priced, so a vehicle that loses its driver needs
  // the update below to clear them.
  save_prices(db, id, body.at("prices"));
  // Without a driver there is no driver price.
  if (!body.at("driver_available").get<bool>())
    db.run("UPDATE vehicle_prices SET driver_price = NULL WHERE vehicle_id = ?", id);
}

// A snapshot for comparing a vehicle before and after a change. Prices are keyed by unit, so the
// order of the rows makes no difference.
Json audited_fields(db::Connection& db, const std::string& id) {
  auto row = db.query(
      "SELECT type, plate, city_id, year, driver_available, photo_file_id, licence_file_id, approval "
      "FROM vehicles WHERE id = ?",
      id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  Json fields = {{"type", row.text(0)},
                 {"plate", row.text(1)},
                 {"city_id", row.text(2)},
                 {"year", row.is_null(3) ? Json(nullptr) : Json(row.integer(3))},
                 {"driver_available", row.integer(4) != 0},
                 {"photo_file_id", row.text(5)},
                 {"licence_file_id", row.text(6)},
                 {"approval", row.text(7)},
                 {"prices", Json::object()},
                 {"driver_prices", Json::object()}};
  auto prices = db.query("SELECT unit, price, driver_price FROM vehicle_prices WHERE vehicle_id = ?", id);
  while (prices.step()) {
    fields["prices"][prices.text(0)] = money::amount_json(prices.integer(1));
    // A unit without a driver price is left out here, not written as null as in prices_of.
    if (!prices.is_null(2)) fields["driver_prices"][prices.text(0)] = money::amount_json(prices.integer(2));
  }
  return fields;
}

// An empty reason stores NULL and so clears the old one; the approval itself is not touched.
void set_rejection_reason(db::Connection& db, const std::string& id, const std::optional<std::string>& reason) {
  db.run("UPDATE vehicles SET rejection_reason = ? WHERE id = ?", reason, id);
}

void check_driver_prices(db::Connection& db, const std::string& id, const Json& driver_prices) {
  bool has_driver = false;
  {
    auto row = db.query("SELECT driver_available FROM vehicles WHERE id = ?", id);
    // A vehicle that is not found counts as having no driver.
    has_driver = row.step() && row.integer(0) != 0;
  }
  // An empty set passes even without a driver, so driver prices can always be cleared.
  if (!driver_prices.empty() && !has_driver) http::refuse_field("driver_prices", "no_driver");
  // set_driver_prices only updates existing rows, so a unit without a price would be dropped
  // silently if it were not refused here.
  for (const auto& [unit, amount] : driver_prices.items())
    if (!db.query("SELECT 1 FROM vehicle_prices WHERE vehicle_id = ? AND unit = ?", id, unit).step())
      http::refuse_field("driver_prices", "no_price");
}

void set_driver_prices(db::Connection& db, const std::string& id, const Json& driver_prices) {
  // The new set replaces the old one whole: with hour and day stored and only hour given, day ends
  // up with no driver price.
  db.run("UPDATE vehicle_prices SET driver_price = NULL WHERE vehicle_id = ?", id);
  for (const auto& [unit, amount] : driver_prices.items())
    db.run("UPDATE vehicle_prices SET driver_price = ? WHERE vehicle_id = ? AND unit = ?",
           money::to_cents(amount.get<double>()), id, unit);
}

}  // namespace dv::vehicles

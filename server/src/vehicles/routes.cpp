#include "vehicles/routes.hpp"

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/signed_url.hpp"
#include "files/store.hpp"
#include "http/error.hpp"
#include "http/listing.hpp"
#include "money/charges.hpp"
#include "notifications/notify.hpp"
#include "platform/audit.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "rules/normalize.hpp"
#include "users/search.hpp"
#include "vehicles/actions.hpp"

namespace dv::vehicles {
namespace {

using http::Json;
using http::text_member;
constexpr std::string_view subject_type = "vehicle";
constexpr std::string_view photo_purpose = "vehicle_photo";
constexpr std::string_view licence_purpose = "vehicle_licence";

struct Vehicle : VehicleState {
  std::string id;
  std::string type;
  std::string plate;
  std::string photo_file_id;
  std::string licence_file_id;
};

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

// A file's server path, signed for a short while; the console adds the origin.
Json file_url(const http::Context& ctx, const std::optional<std::string>& file_id) {
  if (!file_id) return nullptr;
  return ctx.keys.file_urls.path(*file_id, auth::unix_now() + files::signed_url_seconds);
}

const std::string row_columns =
    "v.id, v.type, v.plate, v.approval, v.service_status, c.name_ar, c.name_en, v.owner_id, "
    "COALESCE(NULLIF(o.organization_name, ''), o.name), o.phone, v.city_id, v.year, v.driver_available, "
    "v.photo_file_id, v.licence_file_id, v.rejection_reason";
const std::string row_joins = " JOIN cities c ON c.id = v.city_id LEFT JOIN users o ON o.id = v.owner_id";

Json row_json(db::Statement& row) {
  const bool company = row.is_null(7);
  return {{"id", row.text(0)},
          {"type", row.text(1)},
          {"plate", row.text(2)},
          {"approval", row.text(3)},
          {"service_status", row.text(4)},
          {"city", {{"name_ar", row.text(5)}, {"name_en", row.text(6)}}},
          {"company_owned", company},
          {"owner", company ? Json(nullptr) : Json{{"name", row.text(8)}}}};
}

// Company vehicles have no owner member at all.
Json without_empty_owner(Json row) {
  if (row["owner"].is_null()) row.erase("owner");
  return row;
}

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

Json record_json(const http::Context& ctx, const std::string& id) {
  auto row = ctx.db.query("SELECT " + row_columns + " FROM vehicles v" + row_joins + " WHERE v.id = ?", id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  Json record = row_json(row);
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

// The vehicle of the path as the user may see it, or not found.
Vehicle seen_vehicle(http::Context& ctx) {
  auto vehicle = find_vehicle(ctx.db, ctx.param("id"));
  if (!vehicle || !may_see(ctx.user(), *vehicle)) throw http::Error(404, "NOT_FOUND");
  return *vehicle;
}

void refuse_unless_allowed(const auth::User& user, const Vehicle& vehicle, Action action) {
  if (const auto refused = refusal(user, vehicle, action)) throw http::Error(refused->status, refused->code);
}

// ---- reading ----

// Searched as plates are stored, so " ab  12" finds "AB 12".
auto vehicle_list_sql(const auth::User& user, const std::string& approval, const std::string& search) {
  const std::string q = rules::normalize_plate(search);
  std::string where = " WHERE 1";
  if (!auth::is_staff(user)) where += " AND v.owner_id = p.me";
  if (!approval.empty()) where += " AND v.approval = p.approval";
  if (!q.empty()) where += " AND v.plate LIKE p.q ESCAPE '\\'";
  const std::string with = "WITH p(me, approval, q) AS (SELECT ?, ?, ?) ";
  return http::list_sql(
      with + "SELECT count(*) FROM p, vehicles v" + where,
      with + "SELECT " + row_columns + " FROM p, vehicles v" + row_joins + where + " ORDER BY v.created_at DESC, v.id",
      user.id, approval, users::like_pattern(q));
}

http::Reply list(http::Context& ctx) {
  const http::Paging paging = ctx.paging(20, 100);
  const std::string approval = http::query_choice(ctx, "approval", rules::enums::vehicle_approval_states);
  return http::paged_rows(ctx.db, paging, vehicle_list_sql(ctx.user(), approval, ctx.query("q")),
                          [](db::Statement& row) { return without_empty_owner(row_json(row)); });
}

http::Reply detail(http::Context& ctx) {
  const Vehicle vehicle = seen_vehicle(ctx);
  Json record = record_json(ctx, vehicle.id);
  // Only staff see how to reach the owner.
  if (!auth::is_staff(ctx.user()) && record.contains("owner")) record["owner"].erase("phone");
  return http::data(std::move(record));
}

// Offered vehicles only, without plate, owner or any file but the photo.
http::Reply public_detail(http::Context& ctx) {
  auto row = ctx.db.query(
      "SELECT v.id, v.type, c.name_ar, c.name_en, v.year, v.driver_available, v.photo_file_id FROM vehicles v "
      "JOIN cities c ON c.id = v.city_id WHERE v.id = ? AND v.approval = 'approved' AND v.service_status = 'listed'",
      ctx.param("id"));
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  const std::string id = row.text(0);
  Json prices = prices_of(ctx.db, id);
  return http::data({{"id", id},
                     {"type", row.text(1)},
                     {"city", {{"name_ar", row.text(2)}, {"name_en", row.text(3)}}},
                     {"year", row.is_null(4) ? Json(nullptr) : Json(row.integer(4))},
                     {"driver_available", row.integer(5) != 0},
                     {"prices", std::move(prices)},
                     {"photo_url", file_url(ctx, row.text(6))}});
}

// ---- writing ----

// A file the vehicle may carry: the current one, or one of the right purpose
// uploaded by the acting user or by staff, so nobody attaches another
// client's document.
void check_file(db::Connection& db, const auth::User& user, const char* field, const std::string& file_id,
                std::string_view purpose, const std::optional<std::string>& current) {
  if (current && *current == file_id) return;
  const auto file = files::find_file(db, file_id);
  bool fits = file && file->purpose == purpose;
  if (fits && file->owner_id != user.id) {
    auto uploader = db.query("SELECT role FROM users WHERE id = ?", file->owner_id);
    fits = uploader.step() && (uploader.text(0) == "admin" || uploader.text(0) == "employee");
  }
  if (!fits) http::refuse_field(field, "invalid_value");
}

void check_body(http::Context& ctx, const Json& body, const Vehicle* current) {
  const auth::User& user = ctx.user();
  if (!ctx.db.query("SELECT 1 FROM cities WHERE id = ? AND active = 1", body.at("city_id").get<std::string>()).step())
    http::refuse_field("city_id", "invalid_value");
  const std::string plate = body.at("plate");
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

// Writes the prices; the driver price of a unit still priced is kept.
void save_prices(db::Connection& db, const std::string& id, const Json& prices) {
  std::string units;
  for (const Json& one : prices) {
    const std::string unit = one.at("unit");
    db.run(
        "INSERT INTO vehicle_prices (vehicle_id, unit, price) VALUES (?, ?, ?) "
        "ON CONFLICT (vehicle_id, unit) DO UPDATE SET price = excluded.price",
        id, unit, money::to_cents(one.at("price").get<double>()));
    units += (units.empty() ? "" : ",") + unit;
  }
  db.run("DELETE FROM vehicle_prices WHERE vehicle_id = ? AND instr(',' || ? || ',', ',' || unit || ',') = 0", id,
         units);
}

// As text for CAST(? AS INTEGER): a year may be absent.
std::optional<std::string> year_of(const Json& body) {
  const auto found = body.find("year");
  if (found == body.end() || found->is_null()) return std::nullopt;
  return std::to_string(found->get<std::int64_t>());
}

void tell(db::Connection& db, const std::string& user_id, const std::string& vehicle_id, notifications::Message message,
          bool staff = false) {
  // Staff open the vehicle among all vehicles, an owner among its own.
  message.link = (staff ? "/admin/vehicles/" : "/vehicles/") + vehicle_id;
  notifications::notify(db, user_id, message);
}

void tell_staff(db::Connection& db, const std::string& vehicle_id, const std::string& plate) {
  for (const auto& id : notifications::active_staff(db))
    tell(db, id, vehicle_id,
         {"مركبة بانتظار المراجعة", "A vehicle to review", "المركبة " + plate + " بانتظار مراجعتكم.",
          "Vehicle " + plate + " is waiting for your review.", ""},
         true);
}

http::Reply create(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::vehicle());
  const auth::User& user = ctx.user();
  const bool staff = auth::is_staff(user);
  std::optional<std::string> owner_id = text_member(body, "owner_id");
  if (!staff) {
    if (owner_id && *owner_id != user.id) throw http::Error(403, "FORBIDDEN");
    owner_id = user.id;
  }
  db::Transaction transaction(ctx.db);
  if (staff && owner_id &&
      !ctx.db
           .query("SELECT 1 FROM users WHERE id = ? AND role IN ('organization', 'vehicle_partner') "
                  "AND status = 'active' AND deleted_at IS NULL",
                  *owner_id)
           .step())
    http::refuse_field("owner_id", "invalid_value");
  check_body(ctx, body, nullptr);
  const std::string id = db::new_id();
  const auto now = auth::unix_now();
  ctx.db.run(
      "INSERT INTO vehicles (id, owner_id, type, plate, city_id, year, driver_available, photo_file_id, "
      "licence_file_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, CAST(? AS INTEGER), ?, ?, ?, ?, ?)",
      id, owner_id, body.at("type").get<std::string>(), body.at("plate").get<std::string>(),
      body.at("city_id").get<std::string>(), year_of(body), body.at("driver_available").get<bool>(),
      body.at("photo_file_id").get<std::string>(), body.at("licence_file_id").get<std::string>(), now, now);
  save_prices(ctx.db, id, body.at("prices"));
  if (staff)
    platform::audit(ctx.db, user.id, "vehicle.create", subject_type, id,
                    {{"owner_id", owner_id ? Json(*owner_id) : Json(nullptr)}, {"plate", body.at("plate")}});
  tell_staff(ctx.db, id, body.at("plate"));
  Json record = record_json(ctx, id);
  transaction.commit();
  return http::data(std::move(record), 201);
}

http::Reply change(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::vehicle());
  const auth::User& user = ctx.user();
  db::Transaction transaction(ctx.db);
  const Vehicle vehicle = seen_vehicle(ctx);
  refuse_unless_allowed(user, vehicle, Action::change);
  // The owner never changes; for the company's vehicle no owner may be named.
  if (const auto owner_id = text_member(body, "owner_id"); owner_id && owner_id != vehicle.owner_id)
    http::refuse_field("owner_id", "invalid_value");
  check_body(ctx, body, &vehicle);
  const bool checked_part_changed = body.at("type") != vehicle.type || body.at("plate") != vehicle.plate ||
                                    body.at("photo_file_id") != vehicle.photo_file_id ||
                                    body.at("licence_file_id") != vehicle.licence_file_id;
  std::string approval = vehicle.approval;
  if (approval == "rejected" || (approval == "approved" && checked_part_changed)) approval = "under_review";
  ctx.db.run(
      "UPDATE vehicles SET type = ?, plate = ?, city_id = ?, year = CAST(? AS INTEGER), driver_available = ?, "
      "photo_file_id = ?, "
      "licence_file_id = ?, approval = ?, rejection_reason = CASE WHEN ? = 'under_review' AND approval <> "
      "'under_review' THEN NULL ELSE rejection_reason END, updated_at = ? WHERE id = ? AND approval = ?",
      body.at("type").get<std::string>(), body.at("plate").get<std::string>(), body.at("city_id").get<std::string>(),
      year_of(body), body.at("driver_available").get<bool>(), body.at("photo_file_id").get<std::string>(),
      body.at("licence_file_id").get<std::string>(), approval, approval, auth::unix_now(), vehicle.id,
      vehicle.approval);
  if (ctx.db.changes() != 1) throw http::Error(409, "VEHICLE_STATE");
  save_prices(ctx.db, vehicle.id, body.at("prices"));
  // Without a driver there is no driver price.
  if (!body.at("driver_available").get<bool>())
    ctx.db.run("UPDATE vehicle_prices SET driver_price = NULL WHERE vehicle_id = ?", vehicle.id);
  if (auth::is_staff(user))
    platform::audit(ctx.db, user.id, "vehicle.change", subject_type, vehicle.id,
                    {{"approval", {vehicle.approval, approval}}});
  if (approval != vehicle.approval) tell_staff(ctx.db, vehicle.id, body.at("plate"));
  Json record = record_json(ctx, vehicle.id);
  transaction.commit();
  return http::data(std::move(record));
}

// Runs a state action on the vehicle of the path in one write transaction:
// read, seen and judged inside it, so the judgement holds when written.
template <class Act>
http::Reply acting(http::Context& ctx, Action action, Act act) {
  db::Transaction transaction(ctx.db);
  const Vehicle vehicle = seen_vehicle(ctx);
  refuse_unless_allowed(ctx.user(), vehicle, action);
  act(vehicle);
  Json record = record_json(ctx, vehicle.id);
  transaction.commit();
  return http::data(std::move(record));
}

// The conditional write of every state change: only while the vehicle is
// still in the state the action was judged in.
void set_state(db::Connection& db, const Vehicle& vehicle, std::string_view column, std::string_view to,
               const std::optional<std::string>& reason = std::nullopt) {
  const std::string& from = column == "approval" ? vehicle.approval : vehicle.service_status;
  db.run("UPDATE vehicles SET " + std::string(column == "approval" ? "approval" : "service_status") +
             " = ?, rejection_reason = CASE WHEN ? THEN ? ELSE rejection_reason END, updated_at = ? "
             "WHERE id = ? AND " +
             std::string(column == "approval" ? "approval" : "service_status") + " = ?",
         to, column == "approval", reason, auth::unix_now(), vehicle.id, from);
  if (db.changes() != 1) throw http::Error(409, "VEHICLE_STATE");
}

http::Reply approve(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::vehicle_approval());
  const Json& driver_prices = body.at("driver_prices");
  return acting(ctx, Action::approve, [&](const Vehicle& vehicle) {
    bool has_driver = false;
    {
      auto row = ctx.db.query("SELECT driver_available FROM vehicles WHERE id = ?", vehicle.id);
      has_driver = row.step() && row.integer(0) != 0;
    }
    if (!driver_prices.empty() && !has_driver) http::refuse_field("driver_prices", "no_driver");
    for (const auto& [unit, amount] : driver_prices.items())
      if (!ctx.db.query("SELECT 1 FROM vehicle_prices WHERE vehicle_id = ? AND unit = ?", vehicle.id, unit).step())
        http::refuse_field("driver_prices", "no_price");
    set_state(ctx.db, vehicle, "approval", "approved", std::nullopt);
    ctx.db.run("UPDATE vehicle_prices SET driver_price = NULL WHERE vehicle_id = ?", vehicle.id);
    for (const auto& [unit, amount] : driver_prices.items())
      ctx.db.run("UPDATE vehicle_prices SET driver_price = ? WHERE vehicle_id = ? AND unit = ?",
                 money::to_cents(amount.get<double>()), vehicle.id, unit);
    platform::audit(ctx.db, ctx.user().id, "vehicle.approve", subject_type, vehicle.id,
                    {{"approval", {vehicle.approval, "approved"}}, {"driver_prices", driver_prices}});
    if (vehicle.owner_id && vehicle.approval != "approved")
      tell(ctx.db, *vehicle.owner_id, vehicle.id,
           {"قُبلت مركبتك", "Your vehicle was approved", "قُبلت المركبة " + vehicle.plate + " ويمكن عرضها الآن.",
            "Vehicle " + vehicle.plate + " was approved and may be offered now.", ""});
  });
}

http::Reply reject(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::reason());
  const std::string reason = body.at("reason");
  return acting(ctx, Action::reject, [&](const Vehicle& vehicle) {
    set_state(ctx.db, vehicle, "approval", "rejected", reason);
    platform::audit(ctx.db, ctx.user().id, "vehicle.reject", subject_type, vehicle.id,
                    {{"approval", {vehicle.approval, "rejected"}}, {"reason", reason}});
    if (vehicle.owner_id)
      tell(ctx.db, *vehicle.owner_id, vehicle.id,
           {"رُفضت مركبتك", "Your vehicle was rejected", "رُفضت المركبة " + vehicle.plate + ": " + reason,
            "Vehicle " + vehicle.plate + " was rejected: " + reason, ""});
  });
}

http::Reply pause_or_resume(http::Context& ctx, Action action) {
  ctx.valid(rules::bodies::empty());
  const bool pause = action == Action::pause;
  return acting(ctx, action, [&](const Vehicle& vehicle) {
    const std::string to = pause ? "paused" : "listed";
    set_state(ctx.db, vehicle, "service_status", to);
    if (auth::is_staff(ctx.user()))
      platform::audit(ctx.db, ctx.user().id, pause ? "vehicle.pause" : "vehicle.resume", subject_type, vehicle.id,
                      {{"service_status", {vehicle.service_status, to}}});
  });
}

http::Reply pause(http::Context& ctx) { return pause_or_resume(ctx, Action::pause); }
http::Reply resume(http::Context& ctx) { return pause_or_resume(ctx, Action::resume); }

}  // namespace

std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& approval) {
  return http::count_of(db, vehicle_list_sql(user, approval, ""));
}

void register_routes(http::Router& router) {
  const auto people = http::access::roles({"admin", "employee", "organization", "vehicle_partner"});
  router.get("/vehicles", people, list);
  router.post("/vehicles", people, create);
  // Anyone signed in and active asks; a vehicle they may not see is not found.
  router.get("/vehicles/{id}", http::access::active, detail);
  router.patch("/vehicles/{id}", http::access::active, change);
  router.post("/vehicles/{id}/approve", http::access::active, approve);
  router.post("/vehicles/{id}/reject", http::access::active, reject);
  router.post("/vehicles/{id}/pause", http::access::active, pause);
  router.post("/vehicles/{id}/resume", http::access::active, resume);
  router.get("/public/vehicles/{id}", http::access::anyone, public_detail);
  // The photo of an offered vehicle is shown to anyone; the owner sees its own.
  files::let_see(photo_purpose, [](db::Connection& db, const auth::User& user, const files::StoredFile& file) {
    return db
        .query(
            "SELECT 1 FROM vehicles WHERE photo_file_id = ? AND (owner_id = ? OR "
            "(approval = 'approved' AND service_status = 'listed'))",
            file.id, user.id)
        .step();
  });
  files::let_see(licence_purpose, [](db::Connection& db, const auth::User& user, const files::StoredFile& file) {
    return db.query("SELECT 1 FROM vehicles WHERE licence_file_id = ? AND owner_id = ?", file.id, user.id).step();
  });
}

}  // namespace dv::vehicles

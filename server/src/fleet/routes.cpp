// Corporate fleet requests: the request, the staff's search and offer, the
// client's answer, and on approval the bookings and the monthly payment
// periods (server/docs/fleet.md).
#include "fleet/routes.hpp"

#include <algorithm>
#include <ctime>
#include <set>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/attachments.hpp"
#include "files/signed_url.hpp"
#include "fleet/actions.hpp"
#include "fleet/periods.hpp"
#include "fleet/records.hpp"
#include "http/error.hpp"
#include "http/idempotency.hpp"
#include "http/listing.hpp"
#include "money/charges.hpp"
#include "notifications/notify.hpp"
#include "platform/audit.hpp"
#include "platform/clock.hpp"
#include "rentals/interval.hpp"
#include "rentals/notices.hpp"
#include "rentals/records.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "users/clients.hpp"

namespace dv::fleet {
namespace {

using http::Json;
using http::text_member;
constexpr std::string_view subject_type = "fleet_request";

std::int64_t now_of(const http::Context& ctx) { return ctx.config.clock->now(); }
// Today in Khartoum by the business clock, "YYYY-MM-DD".
std::string today_of(const http::Context& ctx) { return rentals::date_text(rentals::khartoum_day(now_of(ctx))); }

Request seen_request(http::Context& ctx) {
  auto request = find_request(ctx.db, ctx.param("id"));
  if (!request || !may_see(ctx.user(), *request)) throw http::Error(404, "NOT_FOUND");
  return *request;
}

std::string joined(const std::vector<std::string>& plates) {
  std::string text;
  for (const auto& plate : plates) text += (text.empty() ? "" : ", ") + plate;
  return text;
}

// ---- reading ----

// Late periods of a request row `r`, as of p.now.
const std::string overdue_count =
    "(SELECT count(*) FROM charges c WHERE r.status = 'approved' AND c.kind = 'fleet_period' "
    "AND c.subject_id = r.id AND c.status = 'unpaid' AND c.due_at <= p.now)";
const std::string row_columns =
    "r.id, r.number, r.status, r.currency, r.quoted_total, r.vehicle_count, r.vehicle_type, r.location, "
    "COALESCE(NULLIF(o.organization_name, ''), o.name), r.start_date, r.end_date, " +
    overdue_count + ", strftime('%Y-%m-%dT%H:%M:%SZ', r.created_at, 'unixepoch')";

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
  if (!row.is_null(4)) {
    value["quoted_total"] = money::amount_json(row.integer(4));
    value["currency"] = row.text(3);
  }
  if (auth::is_staff(user)) value["organization"] = {{"name", row.text(8)}};
  return value;
}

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

Json detail_json(const http::Context& ctx, const std::string& id) {
  const auth::User& user = ctx.user();
  auto row = ctx.db.query("WITH p(now) AS (SELECT ?) SELECT " + row_columns +
                              ", r.with_driver, r.requirements, r.attachment_file_id, o.name, o.phone, "
                              "r.organization_id FROM p, fleet_requests r JOIN users o ON o.id = r.organization_id "
                              "WHERE r.id = ?",
                          now_of(ctx), id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  const RequestState state{row.text(2), row.text(18)};
  if (!may_see(user, state)) throw http::Error(404, "NOT_FOUND");
  const bool staff = auth::is_staff(user);
  Json value = row_json(row, user);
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

auto request_list_sql(const auth::User& user, const std::string& status, bool overdue, std::int64_t now) {
  std::string where = " WHERE 1";
  if (!auth::is_staff(user)) where += " AND r.organization_id = p.me";
  if (!status.empty()) where += " AND r.status = p.status";
  if (overdue) where += " AND " + overdue_count + " > 0";
  const std::string with = "WITH p(me, status, now) AS (SELECT ?, ?, ?) ";
  const std::string joins = " JOIN users o ON o.id = r.organization_id";
  return http::list_sql(
      with + "SELECT count(*) FROM p, fleet_requests r" + where,
      with + "SELECT " + row_columns + " FROM p, fleet_requests r" + joins + where + " ORDER BY r.number DESC", user.id,
      status, now);
}

http::Reply list(http::Context& ctx) {
  const auth::User& user = ctx.user();
  const http::Paging paging = ctx.paging(20, 100);
  const std::string status = http::query_choice(ctx, "status", rules::enums::fleet_request_statuses);
  const bool overdue = !ctx.query("overdue").empty() && ctx.query("overdue") != "0";
  return http::paged_rows(ctx.db, paging, request_list_sql(user, status, overdue, now_of(ctx)),
                          [&](const db::Statement& row) { return row_json(row, user); });
}

http::Reply detail(http::Context& ctx) {
  const Request request = seen_request(ctx);
  return http::data(detail_json(ctx, request.id));
}

http::Reply vehicles(http::Context& ctx) {
  const Request request = seen_request(ctx);
  if (!auth::is_staff(ctx.user())) throw http::Error(403, "FORBIDDEN");
  const auto contract = contract_of(request.start_date, request.end_date);
  Json data = Json::array();
  if (!contract) return http::data(std::move(data));
  for (const FreeVehicle& vehicle : free_vehicles(ctx.db, request, *contract)) {
    Json entry = {{"id", vehicle.id},           {"type", vehicle.type},   {"city_ar", vehicle.city_ar},
                  {"city_en", vehicle.city_en}, {"plate", vehicle.plate}, {"prices", Json::array()}};
    if (vehicle.year) entry["year"] = *vehicle.year;
    if (vehicle.owner) entry["owner"] = *vehicle.owner;
    auto prices = ctx.db.query(
        "SELECT unit, price, COALESCE(driver_price, 0) FROM vehicle_prices WHERE vehicle_id = ? "
        "ORDER BY CASE unit WHEN 'hour' THEN 0 WHEN 'day' THEN 1 ELSE 2 END",
        vehicle.id);
    while (prices.step())
      entry["prices"].push_back({{"unit", prices.text(0)},
                                 {"price", money::amount_json(prices.integer(1))},
                                 {"driver_price", money::amount_json(prices.integer(2))}});
    data.push_back(std::move(entry));
  }
  return http::data(std::move(data));
}

// ---- telling ----

notifications::Message numbered(notifications::Message message, const Request& request, bool staff_link) {
  const std::string n = "#" + std::to_string(request.number);
  for (std::string* text : {&message.title_ar, &message.title_en, &message.body_ar, &message.body_en})
    for (auto at = text->find("{n}"); at != std::string::npos; at = text->find("{n}", at + n.size()))
      text->replace(at, 3, n);
  message.link = (staff_link ? "/admin/fleet/" : "/fleet/") + request.id;
  return message;
}

void tell_client(db::Connection& db, const Request& request, const notifications::Message& message) {
  notifications::notify(db, request.organization_id, numbered(message, request, false));
}

void tell_staff(db::Connection& db, const Request& request, const notifications::Message& message) {
  for (const auto& id : notifications::active_staff(db))
    notifications::notify(db, id, numbered(message, request, true));
}

// The staff hear what the client did; the client hears what the staff did.
void tell_other_side(db::Connection& db, const auth::User& actor, const Request& request,
                     const notifications::Message& message) {
  if (auth::is_staff(actor))
    tell_client(db, request, message);
  else
    tell_staff(db, request, message);
}

// ---- create ----

http::Reply create(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::fleet_request());
  const auth::User& user = ctx.user();
  const bool staff = auth::is_staff(user);
  const std::string organization_id = users::client_of(user, body);
  const std::string start_date = body.at("start_date");
  const std::string end_date = body.at("end_date");
  if (start_date < today_of(ctx)) http::refuse_field("start_date", "past");
  if (end_date < start_date) http::refuse_field("end_date", "too_small");
  const auto contract = contract_of(start_date, end_date);
  if (!contract) http::refuse_field("start_date", "invalid_format");
  if (contract->end > months_on(contract->start, longest_months)) http::refuse_field("end_date", "too_big");

  return http::once(ctx, "POST /fleet-requests\n" + organization_id + "\n" + body.dump(), [&] {
    if (staff && !users::is_active_organization(ctx.db, organization_id))
      http::refuse_field("organization_id", "invalid_value");
    const auto attachment = text_member(body, "attachment_file_id");
    if (attachment) files::check_attachment(ctx.db, user, *attachment);
    const std::int64_t number = db::next_number(ctx.db, "fleet_requests", 2001);
    const std::string id = db::new_id();
    const auto now = auth::unix_now();
    ctx.db.run(
        "INSERT INTO fleet_requests (id, number, organization_id, status, vehicle_type, vehicle_count, start_date, "
        "end_date, location, with_driver, requirements, attachment_file_id, created_by, created_at, updated_at) "
        "VALUES (?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, number, organization_id, body.at("vehicle_type").get<std::string>(),
        body.at("vehicle_count").get<std::int64_t>(), start_date, end_date, body.at("location").get<std::string>(),
        body.at("with_driver").get<bool>(), text_member(body, "requirements"), attachment, user.id, now, now);
    platform::add_history(ctx.db, history_table, id, "pending", std::nullopt, user.id);
    const Request made = *find_request(ctx.db, id);
    if (staff) {
      platform::audit(ctx.db, user.id, "fleet.create", subject_type, id,
                      {{"organization_id", organization_id}, {"vehicle_count", made.vehicle_count}});
      tell_client(ctx.db, made,
                  {"طلب أسطول باسمكم", "A fleet request in your name",
                   "سجّل فريق دنفيلو طلب الأسطول {n} لكم، وسنبحث عن المركبات.",
                   "The Dunvelo team entered fleet request {n} for you; we will look for the vehicles.", ""});
    } else {
      tell_staff(ctx.db, made,
                 {"طلب أسطول جديد", "New fleet request", "طلب الأسطول {n} بانتظار البحث عن مركبات.",
                  "Fleet request {n} is waiting for a search for vehicles.", ""});
    }
    return http::data(detail_json(ctx, id), 201);
  });
}

// ---- actions ----

// Runs an action on the request of the path in one write transaction: read,
// seen and judged inside it, so the judgement still holds when written.
template <class Change>
http::Reply acting(http::Context& ctx, Action action, Change change) {
  db::Transaction transaction(ctx.db);
  const Request request = seen_request(ctx);
  if (const auto refused = refusal(ctx.user(), request, action)) throw http::Error(refused->status, refused->code);
  change(request);
  Json record = detail_json(ctx, request.id);
  transaction.commit();
  return http::data(std::move(record));
}

http::Reply change_status(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::fleet_status());
  const std::string to = body.at("to");
  return acting(ctx, to == "processing" ? Action::take : Action::not_found, [&](const Request& request) {
    const auth::User& user = ctx.user();
    if (to == "not_found") {
      ctx.db.run("DELETE FROM fleet_matches WHERE request_id = ?", request.id);
      ctx.db.run("UPDATE fleet_requests SET currency = NULL, quoted_total = NULL WHERE id = ?", request.id);
    }
    platform::move_status(ctx.db, statuses, request.id, request.status, to, user.id);
    platform::audit(ctx.db, user.id, "fleet.status", subject_type, request.id, {{"status", {request.status, to}}});
    if (to == "processing")
      tell_client(ctx.db, request,
                  {"بدأ البحث عن مركباتكم", "Search for your vehicles started",
                   "بدأ فريق دنفيلو البحث عن مركبات طلب الأسطول {n}.",
                   "The Dunvelo team started looking for the vehicles of fleet request {n}.", ""});
    else
      tell_client(ctx.db, request,
                  {"لم نجد مركبات", "No vehicles found", "لم نجد مركبات متاحة لكامل مدة طلب الأسطول {n}.",
                   "We found no vehicles free for the whole period of fleet request {n}.", ""});
  });
}

http::Reply offer(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::fleet_offer());
  return acting(ctx, Action::offer, [&](const Request& request) {
    const auth::User& user = ctx.user();
    if (request.start_date < today_of(ctx)) throw http::Error(409, "FLEET_STARTED");
    const Contract contract = *contract_of(request.start_date, request.end_date);
    std::vector<Price> prices;
    std::vector<std::string> vehicle_ids;
    for (const Json& match : body.at("matches")) {
      prices.push_back({match.at("unit").get<std::string>(), money::to_cents(match.at("price").get<double>())});
      vehicle_ids.push_back(match.at("vehicle_id").get<std::string>());
    }
    const bool monthly = std::any_of(prices.begin(), prices.end(), [](const Price& p) { return p.unit == "month"; });
    if (monthly && !whole_months(contract)) http::refuse_field("matches", "not_whole_months");
    std::set<std::string> free;
    for (const FreeVehicle& vehicle : free_vehicles(ctx.db, request, contract)) free.insert(vehicle.id);
    std::vector<std::string> taken;
    for (const auto& vehicle_id : vehicle_ids)
      if (!free.count(vehicle_id)) taken.push_back(plate_of(ctx.db, vehicle_id));
    if (!taken.empty())
      throw http::Error(422, "VALIDATION", {{"matches", "invalid_value"}}, {{"plates", joined(taken)}});

    const std::int64_t total = contract_total(contract, prices);
    const std::string currency = body.at("currency");
    ctx.db.run("DELETE FROM fleet_matches WHERE request_id = ?", request.id);
    for (std::size_t n = 0; n < prices.size(); ++n)
      ctx.db.run("INSERT INTO fleet_matches (request_id, position, vehicle_id, unit, price) VALUES (?, ?, ?, ?, ?)",
                 request.id, static_cast<std::int64_t>(n + 1), vehicle_ids[n], prices[n].unit, prices[n].cents);
    ctx.db.run(
        "UPDATE fleet_requests SET status = 'found', currency = ?, quoted_total = ?, updated_at = ? "
        "WHERE id = ? AND status = ?",
        currency, total, auth::unix_now(), request.id, request.status);
    if (ctx.db.changes() != 1) throw http::Error(409, "FLEET_STATE");
    platform::add_history(ctx.db, history_table, request.id, "found", std::nullopt, user.id);
    platform::audit(ctx.db, user.id, "fleet.offer", subject_type, request.id,
                    {{"status", {request.status, "found"}},
                     {"currency", currency},
                     {"quoted_total", money::amount_json(total)},
                     {"vehicles", vehicle_ids.size()}});
    const std::string amount = money::amount_json(total).dump() + " " + currency;
    tell_client(
        ctx.db, request,
        {"عرض بانتظار ردكم", "An offer waits for your answer",
         "عرض طلب الأسطول {n} بإجمالي " + amount + " بانتظار موافقتكم أو رفضكم.",
         "The offer for fleet request {n}, " + amount + " in total, waits for you to approve or reject it.", ""});
  });
}

// "YYYY-MM-DD HH:MM" in Khartoum.
std::string khartoum_time_text(std::int64_t at) {
  const std::time_t local = at + rentals::khartoum_offset;
  std::tm parts{};
  gmtime_r(&local, &parts);
  char text[20];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
  return text;
}

http::Reply approve(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::fleet_approve());
  const Json& given = body.at("total");
  const std::int64_t total =
      money::to_cents(given.is_string() ? std::stod(given.get<std::string>()) : given.get<double>());
  return acting(ctx, Action::approve, [&](const Request& request) {
    const auth::User& user = ctx.user();
    if (!request.quoted_total || *request.quoted_total != total) throw http::Error(409, "OFFER_CHANGED");
    if (request.start_date < today_of(ctx)) throw http::Error(409, "FLEET_STARTED");
    const Contract contract = *contract_of(request.start_date, request.end_date);
    const std::int64_t start_at = rentals::khartoum_start(contract.start);
    const std::int64_t end_at = rentals::khartoum_start(contract.end);
    const std::vector<Match> matches = matches_of(ctx.db, request.id);
    std::vector<std::string> not_offered, busy;
    for (const Match& match : matches) {
      if (!match.offered)
        not_offered.push_back(match.plate);
      else if (rentals::vehicle_held(ctx.db, match.vehicle_id, start_at, end_at))
        busy.push_back(match.plate);
    }
    // Refused whole: nothing booked, and the request stays found for staff to change the offer.
    if (!not_offered.empty()) throw http::Error(409, "VEHICLE_NOT_OFFERED", {}, {{"plates", joined(not_offered)}});
    if (!busy.empty()) throw http::Error(409, "VEHICLE_BUSY", {}, {{"plates", joined(busy)}});

    platform::move_status(ctx.db, statuses, request.id, request.status, "approved", user.id);
    const Booked booked = book_contract(ctx.db, request, now_of(ctx), user.id);
    if (auth::is_staff(user)) {
      platform::audit(ctx.db, user.id, "fleet.approve", subject_type, request.id,
                      {{"status", {request.status, "approved"}}, {"rentals", booked.rentals}});
      const std::string amount = money::amount_json(booked.first_amount).dump() + " " + *request.currency;
      const std::string due = khartoum_time_text(booked.first_due);
      tell_client(ctx.db, request,
                  {"اعتُمد عقد الأسطول", "Fleet contract approved",
                   "سجّلنا موافقتكم على عرض طلب الأسطول {n} وحُجزت المركبات. الدفعة الأولى " + amount +
                       "، ارفعوا إيصالها قبل " + due + " بتوقيت الخرطوم.",
                   "We recorded your approval of the offer for fleet request {n} and booked the vehicles. The first "
                   "period is " +
                       amount + "; upload its receipt before " + due + " Khartoum time.",
                   ""});
    } else {
      tell_staff(
          ctx.db, request,
          {"وافق العميل على عرض الأسطول", "Fleet offer approved", "وافق العميل على عرض طلب الأسطول {n} وحُجزت المركبات.",
           "The client approved the offer for fleet request {n}; the vehicles are booked.", ""});
    }
    for (const auto& rental_id : booked.rentals) {
      const auto rental = rentals::find_rental(ctx.db, rental_id);
      if (rental && rental->owner_id && *rental->owner_id != request.organization_id)
        rentals::notices::fleet_booked(ctx.db, *rental);
    }
  });
}

http::Reply reject(http::Context& ctx) {
  ctx.valid(rules::bodies::empty());
  return acting(ctx, Action::approve, [&](const Request& request) {
    const auth::User& user = ctx.user();
    platform::move_status(ctx.db, statuses, request.id, request.status, "rejected", user.id);
    if (auth::is_staff(user))
      platform::audit(ctx.db, user.id, "fleet.reject", subject_type, request.id,
                      {{"status", {request.status, "rejected"}}});
    tell_other_side(
        ctx.db, user, request,
        auth::is_staff(user)
            ? notifications::Message{"رُفض عرض الأسطول", "Fleet offer rejected", "سجّلنا رفضكم لعرض طلب الأسطول {n}.",
                                     "We recorded that you rejected the offer for fleet request {n}.", ""}
            : notifications::Message{"رفض العميل عرض الأسطول", "Fleet offer rejected",
                                     "رفض العميل عرض طلب الأسطول {n}.",
                                     "The client rejected the offer for fleet request {n}.", ""});
  });
}

}  // namespace

std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& status, bool overdue,
                          std::int64_t now) {
  return http::count_of(db, request_list_sql(user, status, overdue, now));
}

void register_routes(http::Router& router) {
  const auto people = http::access::roles({"admin", "employee", "organization"});
  router.get("/fleet-requests", people, list);
  router.post("/fleet-requests", people, create);
  // Anyone signed in and active asks; a request they may not see is not found.
  router.get("/fleet-requests/{id}", http::access::active, detail);
  router.get("/fleet-requests/{id}/vehicles", http::access::active, vehicles);
  router.post("/fleet-requests/{id}/status", http::access::active, change_status);
  router.post("/fleet-requests/{id}/matches", http::access::active, offer);
  router.post("/fleet-requests/{id}/approve", http::access::active, approve);
  router.post("/fleet-requests/{id}/reject", http::access::active, reject);

  // The attachment opens for the request's organization too.
  files::let_requester_see_attachments("fleet_requests");
}

}  // namespace dv::fleet

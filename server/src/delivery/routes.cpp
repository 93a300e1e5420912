#include "delivery/routes.hpp"

#include <cctype>
#include <charconv>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "delivery/actions.hpp"
#include "delivery/orders.hpp"
#include "delivery/pricing.hpp"
#include "files/file_type.hpp"
#include "files/store.hpp"
#include "http/error.hpp"
#include "http/idempotency.hpp"
#include "http/listing.hpp"
#include "money/charges.hpp"
#include "platform/audit.hpp"
#include "platform/staff_notes.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "rules/text.hpp"
#include "users/clients.hpp"
#include "users/search.hpp"

namespace dv::delivery {

void register_public_routes(http::Router& router);  // public.cpp

namespace {

using http::Json;
using http::text_member;
constexpr std::string_view subject_type = "delivery_order";
constexpr std::string_view proof_purpose = "delivery_proof";

bool is_staff(const Actor& actor) { return actor.kind == Actor::Kind::staff; }

// ---- list ----

std::int64_t number_in(std::string_view q) {
  if (!q.empty() && q.front() == '#') q.remove_prefix(1);
  std::int64_t number = -1;
  auto [end, error] = std::from_chars(q.data(), q.data() + q.size(), number);
  return error == std::errc() && end == q.data() + q.size() ? number : -1;
}

// Only the conditions in force, so each list finds its index; the values
// come in through p, the one row of bound parameters.
auto order_list_sql(const Actor& actor, const ListFilter& filter) {
  const std::string q(rules::text::trim(filter.q));
  const bool reports = is_staff(actor) && filter.reports;
  std::string where = " WHERE o.deleted_at IS NULL";
  if (actor.kind == Actor::Kind::organization) where += " AND o.organization_id = p.me";
  if (actor.kind == Actor::Kind::driver)
    where += " AND (o.driver_id = p.me OR (o.status = 'available' AND o.driver_id IS NULL AND o.category = p.cat))";
  if (!filter.status.empty()) where += " AND o.status = p.status";
  if (reports) where += " AND o.driver_report <> ''";
  if (filter.unclaimed) where += " AND o.status = 'available' AND o.driver_id IS NULL";
  std::string joins = " JOIN users org ON org.id = o.organization_id";
  if (!q.empty()) {
    joins += " LEFT JOIN users d ON d.id = o.driver_id";
    where +=
        " AND (o.number = p.num OR o.recipient_phone = p.phone OR org.phone = p.phone OR d.phone = p.phone "
        "OR o.recipient_name LIKE p.q ESCAPE '\\' OR o.recipient_phone LIKE p.q ESCAPE '\\' "
        "OR org.name LIKE p.q ESCAPE '\\' OR org.organization_name LIKE p.q ESCAPE '\\' "
        "OR org.phone LIKE p.q ESCAPE '\\' OR d.name LIKE p.q ESCAPE '\\' OR d.phone LIKE p.q ESCAPE '\\')";
  }
  const std::string with = "WITH p(me, cat, status, q, num, phone) AS (SELECT ?, ?, ?, ?, ?, ?) ";
  // The count needs the users only to search their names and phones.
  return http::list_sql(
      with + "SELECT count(*) FROM p, delivery_orders o" + (q.empty() ? "" : joins) + where,
      with + "SELECT " + row_columns + " FROM p, delivery_orders o" + joins + where + " ORDER BY o.number DESC",
      actor.user->id, actor.category.value_or(""), filter.status, users::like_pattern(q), number_in(q),
      users::phone_to_match(q));
}

http::Reply list(http::Context& ctx) {
  const Actor actor = actor_of(ctx.db, ctx.user());
  const http::Paging paging = ctx.paging(20, 100);
  ListFilter filter;
  filter.status = http::query_choice(ctx, "status", rules::enums::delivery_order_statuses);
  filter.q = ctx.query("q");
  filter.reports = !ctx.query("reports").empty();
  filter.unclaimed = !ctx.query("unclaimed").empty();
  const double commission =
      actor.kind == Actor::Kind::driver ? money::commission_percent(ctx.db, money::delivery) : 0.0;
  return http::paged_rows(ctx.db, paging, order_list_sql(actor, filter),
                          [&](const db::Statement& row) { return row_json(row, actor, commission); });
}

http::Reply detail(http::Context& ctx) {
  const Actor actor = actor_of(ctx.db, ctx.user());
  return http::data(detail_json(ctx.db, actor, ctx.param("id")));
}

// ---- create ----

http::Reply create(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::delivery_order());
  const auth::User& user = ctx.user();
  const bool staff = auth::is_staff(user);
  const std::string organization_id = users::client_of(user, body);

  return http::once(ctx, "POST /delivery-orders\n" + organization_id + "\n" + body.dump(), [&] {
    if (staff && !users::is_active_organization(ctx.db, organization_id))
      http::refuse_field("organization_id", "invalid_value");
    return http::data(create_order(ctx.db, user, body, organization_id), 201);
  });
}

// ---- actions ----

// Runs an action on the order of the path in one write transaction: the
// order is read, seen and judged inside it, so the judgement still holds
// when the change is written.
template <class Change>
http::Reply acting(http::Context& ctx, Action action, Change change) {
  db::Transaction transaction(ctx.db);
  const Actor actor = actor_of(ctx.db, ctx.user());
  const auto order = find_order(ctx.db, ctx.param("id"));
  if (!order || !may_see(actor, *order)) throw http::Error(404, "NOT_FOUND");
  if (const auto refused = refusal(actor, *order, action)) throw http::Error(refused->status, refused->code);
  change(actor, *order);
  Json record = action == Action::remove ? Json(nullptr) : detail_json(ctx.db, actor, order->id);
  transaction.commit();
  return action == Action::remove ? http::no_content() : http::data(std::move(record));
}

// The conditional write every status change goes through: it changes the
// row only while it is still in the status the action was judged in.
void move(db::Connection& db, const Order& order, std::string_view to, const std::optional<std::string>& driver_id,
          bool keep_report = true) {
  db.run(
      "UPDATE delivery_orders SET status = ?, driver_id = ?, "
      "driver_report = CASE WHEN ? THEN driver_report ELSE NULL END "
      "WHERE id = ? AND status = ? AND driver_id IS ? AND deleted_at IS NULL",
      to, driver_id, keep_report, order.id, order.status, order.driver_id);
  if (db.changes() != 1) throw http::Error(409, "ORDER_STATE");
}

void audit_move(db::Connection& db, const Actor& actor, std::string_view action, const Order& order,
                std::string_view to, Json extra = Json::object()) {
  if (actor.kind != Actor::Kind::staff) return;
  extra["status"] = {order.status, to};
  platform::audit(db, actor.user->id, action, subject_type, order.id, extra);
}

// Tells the client and the driver, leaving out whoever acted.
void tell_parties(db::Connection& db, const Actor& actor, const Order& order,
                  const std::optional<std::string>& driver_id, const News& news,
                  const std::optional<std::string>& reason = std::nullopt) {
  if (order.organization_id != actor.user->id) tell(db, order.organization_id, order.id, order.number, news, reason);
  if (driver_id && *driver_id != actor.user->id) tell(db, *driver_id, order.id, order.number, news, reason);
}

const News news_taken{"تسلّم سائق شحنتك", "A driver took your shipment", "الشحنة #{n} لها سائق الآن.",
                      "Shipment #{n} has a driver now."};
const News news_assigned{"تعيين سائق", "Driver assigned", "عُيِّن سائق للشحنة #{n}.",
                         "A driver was assigned to shipment #{n}."};
const News news_processing{"الشحنة قيد التجهيز", "Shipment being prepared", "بدأ تجهيز الشحنة #{n}.",
                           "Shipment #{n} is being prepared."};
const News news_shipped{"الشحنة في الطريق", "Shipment on the way", "الشحنة #{n} في الطريق إلى المستلم.",
                        "Shipment #{n} is on the way to the recipient."};
const News news_delivered{"تم التسليم", "Shipment delivered", "سُلِّمت الشحنة #{n} إلى المستلم.",
                          "Shipment #{n} was delivered to the recipient."};
const News news_released{"إعادة البحث عن سائق", "Looking for a driver again", "أُعيدت الشحنة #{n} إلى البحث عن سائق.",
                         "Shipment #{n} is looking for a driver again."};
const News news_cancelled{"أُلغيت الشحنة", "Shipment cancelled", "أُلغيت الشحنة #{n}.", "Shipment #{n} was cancelled."};

http::Reply take(http::Context& ctx) {
  ctx.valid(rules::bodies::empty());
  return acting(ctx, Action::take, [&](const Actor& actor, const Order& order) {
    move(ctx.db, order, "taken", actor.user->id);
    platform::add_history(ctx.db, history_table, order.id, "taken", std::nullopt, actor.user->id);
    tell_parties(ctx.db, actor, order, std::nullopt, news_taken);
  });
}

http::Reply assign(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::order_assign());
  const std::string driver_id = body.at("driver_id");
  return acting(ctx, Action::assign, [&](const Actor& actor, const Order& order) {
    const bool serves = ctx.db
                            .query(
                                "SELECT 1 FROM users u JOIN driver_profiles p ON p.user_id = u.id "
                                "WHERE u.id = ? AND u.role = 'driver' AND u.status = 'active' "
                                "AND u.deleted_at IS NULL AND p.delivery_category = ?",
                                driver_id, order.category)
                            .step();
    if (!serves) http::refuse_field("driver_id", "no_driver");
    if (active_deliveries(ctx.db, driver_id) >= max_active_deliveries(ctx.db)) throw http::Error(409, "DRIVER_BUSY");
    move(ctx.db, order, "taken", driver_id);
    platform::add_history(ctx.db, history_table, order.id, "taken", std::nullopt, actor.user->id);
    audit_move(ctx.db, actor, "order.assign", order, "taken", {{"driver_id", driver_id}});
    tell_parties(ctx.db, actor, order, driver_id, news_assigned);
  });
}

// `to` and `proof` come as a multipart form; a JSON body is read too.
Json status_body(const http::Context& ctx) {
  if (!ctx.request.is_multipart_form_data()) return ctx.json();
  Json input = Json::object();
  for (const auto& [name, part] : ctx.body.parts)
    if (name != "proof") input[name] = part.content;
  return input;
}

http::Reply change_status(http::Context& ctx) {
  const auto checked = rules::check(rules::bodies::order_status(), status_body(ctx));
  if (!checked.ok()) throw http::Error(422, "VALIDATION", checked.errors);
  const std::string to = checked.value.at("to");
  const Action action = to == "delivered" ? Action::deliver : Action::advance;
  return acting(ctx, action, [&](const Actor& actor, const Order& order) {
    if (next_status(order.status) != to) throw http::Error(409, "ORDER_STATE");
    std::optional<std::string> proof_id;
    if (action == Action::deliver) {
      const auto proof = ctx.body.parts.find("proof");
      if (proof == ctx.body.parts.end() || proof->second.content.empty()) http::refuse_field("proof", "required");
      const std::string& bytes = proof->second.content;
      if (bytes.size() > files::max_file_bytes) http::refuse_field("proof", "file_too_large");
      const auto type = files::content_type_of(bytes);
      if (!type || *type == "application/pdf") http::refuse_field("proof", "file_type");
      proof_id = files::store_file(ctx.db, ctx.config.data_dir, actor.user->id, proof_purpose, *type, bytes).id;
    }
    move(ctx.db, order, to, order.driver_id);
    platform::add_history(ctx.db, history_table, order.id, to, std::nullopt, actor.user->id);
    audit_move(ctx.db, actor, "order.status", order, to);
    if (action == Action::deliver) {
      std::optional<std::int64_t> net;
      if (order.fee && order.driver_id)
        net = record_earning(ctx.db, order.id, order.number, *order.driver_id, *order.fee);
      ctx.db.run("UPDATE delivery_orders SET proof_file_id = ?, driver_net = CAST(? AS INTEGER) WHERE id = ?", proof_id,
                 net ? std::optional<std::string>(std::to_string(*net)) : std::nullopt, order.id);
    }
    const News& news = to == "processing" ? news_processing : to == "shipped" ? news_shipped : news_delivered;
    tell_parties(ctx.db, actor, order, order.driver_id, news);
  });
}

http::Reply report(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::order_report());
  return acting(ctx, Action::report, [&](const Actor&, const Order& order) {
    ctx.db.run("UPDATE delivery_orders SET driver_report = ? WHERE id = ?", body.at("text").get<std::string>(),
               order.id);
  });
}

http::Reply release(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::optional_reason());
  const auto reason = text_member(body, "reason");
  return acting(ctx, Action::release, [&](const Actor& actor, const Order& order) {
    move(ctx.db, order, "available", std::nullopt, false);
    platform::add_history(ctx.db, history_table, order.id, "available", reason, actor.user->id);
    audit_move(ctx.db, actor, "order.release", order, "available",
               {{"driver_id", order.driver_id ? Json(*order.driver_id) : Json(nullptr)},
                {"reason", reason ? Json(*reason) : Json(nullptr)}});
    tell_parties(ctx.db, actor, order, order.driver_id, news_released, reason);
  });
}

http::Reply cancel(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::optional_reason());
  const auto reason = text_member(body, "reason");
  return acting(ctx, Action::cancel, [&](const Actor& actor, const Order& order) {
    move(ctx.db, order, "cancelled", order.driver_id);
    platform::add_history(ctx.db, history_table, order.id, "cancelled", reason, actor.user->id);
    if (order.fee) money::subject_cancelled(ctx.db, money::delivery, order.id);
    audit_move(ctx.db, actor, "order.cancel", order, "cancelled", {{"reason", reason ? Json(*reason) : Json(nullptr)}});
    tell_parties(ctx.db, actor, order, order.driver_id, news_cancelled, reason);
  });
}

http::Reply remove(http::Context& ctx) {
  return acting(ctx, Action::remove, [&](const Actor& actor, const Order& order) {
    ctx.db.run("UPDATE delivery_orders SET deleted_at = ? WHERE id = ? AND status = 'cancelled' AND deleted_at IS NULL",
               auth::unix_now(), order.id);
    if (ctx.db.changes() != 1) throw http::Error(409, "ORDER_STATE");
    platform::audit(ctx.db, actor.user->id, "order.delete", subject_type, order.id, {{"number", order.number}});
  });
}

// ---- staff notes ----

constexpr platform::NotesTable notes_table{"delivery_notes", "order_id"};

http::Reply notes(http::Context& ctx) {
  if (!find_order(ctx.db, ctx.param("id"))) throw http::Error(404, "NOT_FOUND");
  return http::data(platform::staff_notes(ctx.db, notes_table, ctx.param("id")));
}

http::Reply add_note(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::note());
  db::Transaction transaction(ctx.db);
  const auto order = find_order(ctx.db, ctx.param("id"));
  if (!order) throw http::Error(404, "NOT_FOUND");
  Json note = platform::add_staff_note(ctx.db, notes_table, order->id, ctx.user().id, body.at("body"));
  platform::audit(ctx.db, ctx.user().id, "order.note", subject_type, order->id, {{"note_id", note["id"]}});
  transaction.commit();
  return http::data(std::move(note), 201);
}

}  // namespace

Json create_order(db::Connection& db, const auth::User& user, const Json& body, const std::string& organization_id,
                  const std::optional<std::string>& solution_id) {
  const Price price = price_of(db, body);
  const std::int64_t number = db::next_number(db, "delivery_orders", 1001);
  // A solution's shipment is paid with the solution; nothing to pay (free
  // rates) goes straight to the drivers too.
  const std::optional<std::int64_t> fee = solution_id ? std::nullopt : std::optional(price.fee_cents);
  const std::string status = fee.value_or(0) > 0 ? "pending_payment" : "available";
  const std::string id = db::new_id();
  const Json& pickup = body.at("pickup");
  const Json& dropoff = body.at("dropoff");
  db.run(
      "INSERT INTO delivery_orders (id, number, organization_id, status, category, weight_kg, content, quantity, "
      "pickup_lat, pickup_lng, pickup_address, dropoff_lat, dropoff_lng, dropoff_address, recipient_name, "
      "recipient_phone, notes, distance_km, fee, solution_id, created_by, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS INTEGER), ?, ?, ?)",
      id, number, organization_id, status, body.at("category").get<std::string>(), body.at("weight_kg").get<double>(),
      body.at("content").get<std::string>(), body.at("quantity").get<std::int64_t>(), pickup.at("lat").get<double>(),
      pickup.at("lng").get<double>(), text_member(pickup, "address"), dropoff.at("lat").get<double>(),
      dropoff.at("lng").get<double>(), text_member(dropoff, "address"), body.at("recipient_name").get<std::string>(),
      body.at("recipient_phone").get<std::string>(), text_member(body, "notes"), price.distance_km,
      fee ? std::optional(std::to_string(*fee)) : std::nullopt, solution_id, user.id, auth::unix_now());
  platform::add_history(db, history_table, id, status, std::nullopt, user.id);
  if (fee.value_or(0) > 0) open_charge(db, id, number, organization_id, *fee);
  const Json fee_json = fee ? money::amount_json(*fee) : Json(nullptr);
  if (auth::is_staff(user)) {
    Json changes = {{"organization_id", organization_id}, {"fee", fee_json}};
    if (solution_id) changes["solution_id"] = *solution_id;
    platform::audit(db, user.id, "order.create", subject_type, id, changes);
    tell(db, organization_id, id, number,
         {"شحنة جديدة باسمك", "A new shipment in your name", "أنشأ فريق دنفيلو الشحنة #{n} لكم.",
          "The Dunvelo team placed shipment #{n} for you."});
  }
  return {{"id", id}, {"number", number}, {"status", status}, {"fee", fee_json}, {"distance_km", price.distance_km}};
}

std::int64_t count_listed(db::Connection& db, const auth::User& user, const ListFilter& filter) {
  return http::count_of(db, order_list_sql(actor_of(db, user), filter));
}

void register_routes(http::Router& router) {
  register_public_routes(router);
  const auto people = http::access::roles({"admin", "employee", "organization", "driver"});
  router.get("/delivery-orders", people, list);
  router.post("/delivery-orders", http::access::roles({"admin", "employee", "organization"}), create);
  // Anyone signed in and active asks; an order they may not see is not found.
  router.get("/delivery-orders/{id}", http::access::active, detail);
  router.post("/delivery-orders/{id}/take", http::access::active, take);
  router.post("/delivery-orders/{id}/assign", http::access::active, assign);
  router.post("/delivery-orders/{id}/status", http::access::active, change_status);
  router.post("/delivery-orders/{id}/report", http::access::active, report);
  router.post("/delivery-orders/{id}/release", http::access::active, release);
  router.post("/delivery-orders/{id}/cancel", http::access::active, cancel);
  router.del("/delivery-orders/{id}", http::access::active, remove);
  router.get("/delivery-orders/{id}/notes", http::access::staff, notes);
  router.post("/delivery-orders/{id}/notes", http::access::staff, add_note);

  // A confirmed payment sends the order to the drivers.
  money::on_paid(money::delivery, [](db::Connection& db, const std::string& order_id, const auth::User& staff) {
    db.run(
        "UPDATE delivery_orders SET status = 'available' WHERE id = ? AND status = 'pending_payment' "
        "AND deleted_at IS NULL",
        order_id);
    if (db.changes() == 1) platform::add_history(db, history_table, order_id, "available", std::nullopt, staff.id);
  });
  // The delivery photo is the client's to see as well.
  files::let_see(proof_purpose, [](db::Connection& db, const auth::User& user, const files::StoredFile& file) {
    return db
        .query("SELECT 1 FROM delivery_orders WHERE proof_file_id = ? AND organization_id = ? AND deleted_at IS NULL",
               file.id, user.id)
        .step();
  });
}

}  // namespace dv::delivery

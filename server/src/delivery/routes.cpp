/*
 * Answers delivery order requests: listing, reading, creating, moving an order between statuses,
 * and staff notes. For a move, a handler checks the body if it takes one, then gives
 * platform::act<Flow> an Action and a callback, which receives the actor and the order and does
 * the writing. The steps of an audited move keep an order: audited_fields is read first, then the
 * status moves, then the other columns change, and audit_move comes after them because it reads
 * the row again. register_routes ties the handlers to their paths and adds the payment and proof
 * photo hooks.
 */
#include "delivery/routes.hpp"

#include "auth/secrets.hpp"
#include "delivery/actions.hpp"
#include "delivery/notices.hpp"
#include "delivery/records.hpp"
#include "files/file_type.hpp"
#include "files/store.hpp"
#include "http/error.hpp"
#include "http/idempotency.hpp"
#include "http/listing.hpp"
#include "money/charges.hpp"
#include "platform/audit.hpp"
#include "platform/records.hpp"
#include "platform/staff_notes.hpp"
#include "platform/status_moves.hpp"
#include "platform/workflow.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "users/clients.hpp"

namespace dv::delivery {

void register_public_routes(http::Router& router);  // public.cpp

namespace {

using http::Json;
using http::text_member;
// One purpose for judging the upload, storing it and deciding who may see it; the three uses must
// agree, or the viewing rule in register_routes would not apply to the stored photos.
constexpr std::string_view proof_purpose = "delivery_proof";

// ---- list ----

http::Reply list(http::Context& ctx) {
  const Actor actor = Flow::actor_of(ctx);
  const http::Paging paging = ctx.paging(20, 100);
  ListFilter filter;
  filter.status = http::query_choice(ctx, "status", rules::enums::delivery_order_statuses);
  filter.q = ctx.query("q");
  // Any non-empty text turns these two flags on, so reports=0 filters just as reports=1 does.
  filter.reports = !ctx.query("reports").empty();
  filter.unclaimed = !ctx.query("unclaimed").empty();
  // The percent is looked up once for the page and shared by its rows; viewers other than drivers
  // get 0.0 without the lookup.
  const double commission =
      actor.kind == Actor::Kind::driver ? money::commission_percent(ctx.db, money::delivery) : 0.0;
  return http::paged_rows(ctx.db, paging, list_sql(actor, filter),
                          [&](const db::Statement& row) { return row_json(row, actor, commission); });
}

http::Reply detail(http::Context& ctx) {
  const Actor actor = Flow::actor_of(ctx);
  // detail_json is given just an id, so the check that this actor may see the order has to come
  // first.
  const Order order = platform::seen<Flow>(ctx, actor);
  return http::data(detail_json(ctx.db, actor, order.id));
}

// ---- create ----

http::Reply create(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::delivery_order());
  const auth::User& user = ctx.user();
  const bool staff = auth::is_staff(user);
  const std::string organization_id = users::client_of(user, body);

  // The text joins route, client and checked body, so the same body sent for two organizations
  // counts as two different requests.
  return http::once(ctx, "POST /delivery-orders\n" + organization_id + "\n" + body.dump(), [&] {
    // Asked of staff callers alone, and before create_order, so nothing is written for an
    // organization that is not active.
    if (staff && !users::is_active_organization(ctx.db, organization_id))
      http::refuse_field("organization_id", "invalid_value");
    return http::data(create_order(ctx.db, user, body, organization_id), 201);
  });
}

// ---- actions ----

// Taking and assigning give the order its driver along with the move.
void set_driver(db::Connection& db, const Order& order, const std::string& driver_id) {
  // Matches by id alone. Callers run it after move_status, which is given the status the order was
  // read with.
  db.run("UPDATE delivery_orders SET driver_id = ? WHERE id = ?", driver_id, order.id);
}

// A staff move's entry: the order's fields it changed, and `extra` (a reason) as given.
// `before` is audited_fields() of the order before the move.
void audit_move(db::Connection& db, const Actor& actor, std::string_view action, const Order& order, const Json& before,
                const Json& extra = Json::object()) {
  // Moves by drivers and clients get no audit entry here; their trace is the status history.
  if (actor.kind != Actor::Kind::staff) return;
  // The "after" side is read from the table now, so a column updated after this call would be
  // missing from the entry.
  Json changes = platform::changed_fields(before, audited_fields(db, order.id));
  // A key in `extra` replaces a changed field of the same name.
  changes.update(extra);
  platform::audit(db, actor.user->id, action, subject_type, order.id, changes);
}

http::Reply take(http::Context& ctx) {
  ctx.valid(rules::bodies::empty());
  return platform::act<Flow>(ctx, Action::take, [&](const Actor& actor, const Order& order) {
    // The taker is both the one who moves the order and its new driver, hence the same id here and
    // in set_driver.
    platform::move_status(ctx.db, statuses, order.id, order.status, "taken", actor.user->id);
    set_driver(ctx.db, order, actor.user->id);
    notices::taken(ctx.db, actor, order);
  });
}

http::Reply assign(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::order_assign());
  const std::string driver_id = body.at("driver_id");
  return platform::act<Flow>(ctx, Action::assign, [&](const Actor& actor, const Order& order) {
    // The driver must be active, not deleted, and have a profile in the order's own category: a
    // motorbike driver does not match a truck order. An unknown id finds no row either and gets
    // the same refusal.
    const bool serves = ctx.db
                            .query(
                                "SELECT 1 FROM users u JOIN driver_profiles p ON p.user_id = u.id "
                                "WHERE u.id = ? AND u.role = 'driver' AND u.status = 'active' "
                                "AND u.deleted_at IS NULL AND p.delivery_category = ?",
                                driver_id, order.category)
                            .step();
    if (!serves) http::refuse_field("driver_id", "no_driver");
    // Reaching the limit already refuses: with a limit of 3, a driver with 2 active deliveries is
    // accepted and one with 3 gets the 409.
    if (active_deliveries(ctx.db, driver_id) >= max_active_deliveries(ctx.db)) throw http::Error(409, "DRIVER_BUSY");
    // Must be read before the move, as the old status and driver are overwritten by the next two
    // calls.
    const Json before = audited_fields(ctx.db, order.id);
    platform::move_status(ctx.db, statuses, order.id, order.status, "taken", actor.user->id);
    set_driver(ctx.db, order, driver_id);
    audit_move(ctx.db, actor, "order.assign", order, before);
    notices::assigned(ctx.db, actor, order, driver_id);
  });
}

// `to` and `proof` come as a multipart form; a JSON body is read too.
Json status_body(const http::Context& ctx) {
  // JSON can serve the moves that need no photo; the proof itself is looked for among the form's
  // parts alone.
  if (!ctx.request.is_multipart_form_data()) return ctx.json();
  Json input = Json::object();
  // The photo's bytes stay out of the checked input; change_status fetches them from the parts
  // once the move is known to be allowed.
  for (const auto& [name, part] : ctx.body.parts)
    if (name != "proof") input[name] = part.content;
  return input;
}

http::Reply change_status(http::Context& ctx) {
  const auto checked = rules::check(rules::bodies::order_status(), status_body(ctx));
  if (!checked.ok()) throw http::Error(422, "VALIDATION", checked.errors);
  const std::string to = checked.value.at("to");
  // Delivery is an action of its own, as it alone needs a proof and pays the driver; the other
  // moves share `advance`.
  const Action action = to == "delivered" ? Action::deliver : Action::advance;
  return platform::act<Flow>(ctx, action, [&](const Actor& actor, const Order& order) {
    // Being a valid status name is not enough: `to` has to be exactly what next_status gives for
    // the current status, so asking for a later step gets a 409.
    if (next_status(order.status) != to) throw http::Error(409, "ORDER_STATE");
    std::optional<std::string> proof_id;
    if (action == Action::deliver) {
      const auto proof = ctx.body.parts.find("proof");
      // A part that is present but empty is refused like a missing one.
      if (proof == ctx.body.parts.end() || proof->second.content.empty()) http::refuse_field("proof", "required");
      const std::string& bytes = proof->second.content;
      // Judged from the bytes, and the file is stored under the content type found here, not one
      // named by the sender.
      const auto judged = files::judge_upload(proof_purpose, bytes);
      if (!judged.refusal.empty()) http::refuse_field("proof", std::string(judged.refusal));
      proof_id =
          files::store_file(ctx.db, ctx.config.data_dir, actor.user->id, proof_purpose, judged.content_type, bytes).id;
    }
    const Json before = audited_fields(ctx.db, order.id);
    platform::move_status(ctx.db, statuses, order.id, order.status, to, actor.user->id);
    if (action == Action::deliver) {
      std::optional<std::int64_t> net;
      // An order without a fee earns nothing and leaves driver_net NULL rather than 0. With a fee
      // of 1000 cents and a 10 percent commission, the driver's net is 900.
      if (order.fee && order.driver_id)
        net = record_earning(ctx.db, order.id, order.number, *order.driver_id, *order.fee);
      // Keeps the net on the order as it was at delivery. It has to be written before audit_move,
      // which compares proof and net too.
      ctx.db.run("UPDATE delivery_orders SET proof_file_id = ?, driver_net = ? WHERE id = ?", proof_id, net, order.id);
    }
    audit_move(ctx.db, actor, "order.status", order, before);
    notices::advanced(ctx.db, actor, order, to);
  });
}

http::Reply report(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::order_report());
  return platform::act<Flow>(ctx, Action::report, [&](const Actor&, const Order& order) {
    // An order holds one report, so a new text replaces the last. The status stays as it is, and
    // neither history nor audit gets an entry.
    ctx.db.run("UPDATE delivery_orders SET driver_report = ? WHERE id = ?", body.at("text").get<std::string>(),
               order.id);
  });
}

http::Reply release(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::optional_reason());
  const auto reason = text_member(body, "reason");
  return platform::act<Flow>(ctx, Action::release, [&](const Actor& actor, const Order& order) {
    // Keeps the leaving driver and their report for the audit entry, since both columns are
    // cleared below.
    const Json before = audited_fields(ctx.db, order.id);
    platform::move_status(ctx.db, statuses, order.id, order.status, "available", actor.user->id, reason);
    // Back to the drivers: without a driver, and the old driver's report goes with them.
    ctx.db.run("UPDATE delivery_orders SET driver_id = NULL, driver_report = NULL WHERE id = ?", order.id);
    // The entry has a `reason` key even when none was given; it is then null.
    audit_move(ctx.db, actor, "order.release", order, before, {{"reason", reason ? Json(*reason) : Json(nullptr)}});
    // `order` was read before the update, so it still carries the driver who has just lost it.
    notices::released(ctx.db, actor, order, reason);
  });
}

http::Reply cancel(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::optional_reason());
  const auto reason = text_member(body, "reason");
  return platform::act<Flow>(ctx, Action::cancel, [&](const Actor& actor, const Order& order) {
    const Json before = audited_fields(ctx.db, order.id);
    platform::move_status(ctx.db, statuses, order.id, order.status, "cancelled", actor.user->id, reason);
    // An order made within a solution has no fee and so no charge to call off.
    if (order.fee) money::subject_cancelled(ctx.db, money::delivery, order.id);
    audit_move(ctx.db, actor, "order.cancel", order, before, {{"reason", reason ? Json(*reason) : Json(nullptr)}});
    notices::cancelled(ctx.db, actor, order, reason);
  });
}

http::Reply remove(http::Context& ctx) {
  return platform::act<Flow>(ctx, Action::remove, [&](const Actor& actor, const Order& order) {
    // The row stays and is only marked with a time. The conditions are tested by the update
    // itself, so an order that is not cancelled, or is already deleted, changes no row and ends in
    // the 409 below.
    ctx.db.run("UPDATE delivery_orders SET deleted_at = ? WHERE id = ? AND status = 'cancelled' AND deleted_at IS NULL",
               auth::unix_now(), order.id);
    if (ctx.db.changes() != 1) throw http::Error(409, "ORDER_STATE");
    platform::audit(ctx.db, actor.user->id, "order.delete", subject_type, order.id, {{"number", order.number}});
    return http::no_content();
  });
}

// ---- staff notes ----

constexpr platform::NotesTable notes_table{"delivery_notes", "order_id"};

http::Reply notes(http::Context& ctx) {
  // The order is looked up first, so notes are read only for one this actor may see.
  const Order order = platform::seen<Flow>(ctx, Flow::actor_of(ctx));
  return http::data(platform::staff_notes(ctx.db, notes_table, order.id));
}

http::Reply add_note(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::note());
  // The note and its audit entry belong together, so both are written before the one commit; the
  // order is looked up inside the transaction as well.
  db::Transaction transaction(ctx.db);
  const Order order = platform::seen<Flow>(ctx, Flow::actor_of(ctx));
  Json note = platform::add_staff_note(ctx.db, notes_table, order.id, ctx.user().id, body.at("body"));
  platform::audit(ctx.db, ctx.user().id, "order.note", subject_type, order.id, {{"note_id", note["id"]}});
  transaction.commit();
  return http::data(std::move(note), 201);
}

}  // namespace

void register_routes(http::Router& router) {
  register_public_routes(router);
  const auto people = http::access::roles({"admin", "employee", "organization", "driver"});
  router.get("/delivery-orders", people, list);
  router.post("/delivery-orders", http::access::roles({"admin", "employee", "organization"}), create);
  // Anyone signed in and active asks; an order they may not see is not found.
  router.get("/delivery-orders/{id}", http::access::active, detail);
  // The routes of the moves ask only for an active user; who may make which move is judged through
  // the Action each handler passes on.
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
    // A deleted order is not found, and one that has left pending_payment is not touched, so a
    // second call for the same order changes nothing. The staff member who confirmed the payment
    // is recorded as the mover.
    const auto order = find_order(db, order_id);
    if (!order || order->status != "pending_payment") return;
    platform::move_status(db, statuses, order->id, order->status, "available", staff.id);
  });
  // The delivery photo is the client's to see as well.
  files::let_see(proof_purpose, [](db::Connection& db, const auth::User& user, const files::StoredFile& file) {
    // An organization is itself a user, so its id is compared with the viewer's. Once the order is
    // deleted this rule no longer shows the photo.
    return db
        .query("SELECT 1 FROM delivery_orders WHERE proof_file_id = ? AND organization_id = ? AND deleted_at IS NULL",
               file.id, user.id)
        .step();
  });
}

}  // namespace dv::delivery

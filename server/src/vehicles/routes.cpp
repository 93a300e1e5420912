/*
 * Turns HTTP calls on vehicles into checked reads and writes through the functions of records.hpp.
 * A body is validated first. Changes to a stored vehicle then run as a callback inside
 * platform::act<Flow>, which hands over the caller and the vehicle as it was before the change.
 * The callbacks rely on that: they use the old states as the starting point of a move and as the
 * left side of an audit entry. Creating has no vehicle to act on, so it opens and commits its own
 * transaction. Registration also says who may see the photo and licence files.
 */
#include "vehicles/routes.hpp"

#include "files/store.hpp"
#include "http/error.hpp"
#include "http/listing.hpp"
#include "platform/audit.hpp"
#include "platform/edit_versions.hpp"
#include "platform/records.hpp"
#include "platform/status_moves.hpp"
#include "platform/workflow.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "vehicles/actions.hpp"
#include "vehicles/notices.hpp"
#include "vehicles/records.hpp"

namespace dv::vehicles {
namespace {

using http::Json;
using http::text_member;

http::Reply list(http::Context& ctx) {
  const http::Paging paging = ctx.paging(20, 100);
  const std::string approval = http::query_choice(ctx, "approval", rules::enums::vehicle_approval_states);
  return http::paged_rows(ctx.db, paging, vehicle_list_sql(ctx.user(), approval, ctx.query("q")), list_entry);
}

http::Reply detail(http::Context& ctx) {
  // Loaded to settle whether this caller may see the vehicle at all; only its id is used, and
  // record_json() reads the full detail.
  const Vehicle vehicle = platform::seen<Flow>(ctx, ctx.user());
  // The contains() test below is needed: on a missing key the non-const operator[] would add a
  // null owner, and erasing a key from null throws.
  Json record = record_json(ctx, vehicle.id);
  // Only staff see how to reach the owner.
  if (!auth::is_staff(ctx.user()) && record.contains("owner")) record["owner"].erase("phone");
  return http::data(std::move(record));
}

http::Reply public_detail(http::Context& ctx) {
  auto record = public_json(ctx, ctx.param("id"));
  // A vehicle that exists but is not approved and listed gets the same answer as an unknown id.
  if (!record) throw http::Error(404, "NOT_FOUND");
  return http::data(std::move(*record));
}

http::Reply create(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::vehicle());
  const auth::User& user = ctx.user();
  const bool staff = auth::is_staff(user);
  std::optional<std::string> owner_id = text_member(body, "owner_id");
  // A client may leave the owner out or name itself, and owns the vehicle either way. Staff who
  // leave it out create a vehicle of the company, which is stored without an owner.
  if (!staff) {
    if (owner_id && *owner_id != user.id) throw http::Error(403, "FORBIDDEN");
    owner_id = user.id;
  }
  // The checks against stored data, the new row, its audit entry and the notice to staff all use
  // this connection before the one commit below.
  db::Transaction transaction(ctx.db);
  if (staff && owner_id && !is_active_owner(ctx.db, *owner_id)) http::refuse_field("owner_id", "invalid_value");
  check_body(ctx, body, nullptr);
  const std::string id = add_vehicle(ctx.db, owner_id, body);
  if (staff) {
    Json made = audited_fields(ctx.db, id);
    // audited_fields() covers only what staff may change later, and the owner is not among that,
    // so it is added by hand here.
    made["owner_id"] = owner_id ? Json(*owner_id) : Json(nullptr);
    platform::audit_changes(ctx.db, user.id, "vehicle.create", subject_type, id, nullptr, made);
  }
  tell_staff_to_review(ctx.db, id, body.at("plate"));
  // Read before the commit, so that a failure to build the answer does not leave a committed
  // vehicle behind an error.
  Json record = record_json(ctx, id);
  transaction.commit();
  return http::data(std::move(record), 201);
}

http::Reply change(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::vehicle());
  return platform::act<Flow>(ctx, Action::change, [&](const auth::User& user, const Vehicle& vehicle) {
    // Runs before the other checks and before any write, so an edit made on an outdated copy stops
    // here.
    platform::refuse_stale(ctx.db, "vehicles", vehicle.id, body);
    // The owner never changes; for the company's vehicle no owner may be named.
    if (const auto owner_id = text_member(body, "owner_id"); owner_id && owner_id != vehicle.owner_id)
      http::refuse_field("owner_id", "invalid_value");
    check_body(ctx, body, &vehicle);
    const bool staff = auth::is_staff(user);
    // Has to be read before move_status() and change_vehicle() below, or the audit entry would
    // compare the new values with themselves.
    const Json before = staff ? audited_fields(ctx.db, vehicle.id) : Json(nullptr);
    // These four are what an approval vouches for. City, prices and the other fields can change
    // without a new review.
    const bool checked_part_changed = body.at("type") != vehicle.type || body.at("plate") != vehicle.plate ||
                                      body.at("photo_file_id") != vehicle.photo_file_id ||
                                      body.at("licence_file_id") != vehicle.licence_file_id;
    // An approved vehicle with only a new day price stays approved, but with a new plate it goes
    // back to under_review. A rejected one goes back on any edit, and one already under review
    // stays there without a second notice.
    const bool to_review = vehicle.approval == "rejected" || (vehicle.approval == "approved" && checked_part_changed);
    const std::string approval = to_review ? "under_review" : vehicle.approval;
    if (to_review) {
      platform::move_status(ctx.db, approvals, vehicle.id, vehicle.approval, approval, user.id);
      set_rejection_reason(ctx.db, vehicle.id, std::nullopt);
    }
    change_vehicle(ctx.db, vehicle.id, body);
    if (staff)
      platform::audit_changes(ctx.db, user.id, "vehicle.change", subject_type, vehicle.id, before,
                              audited_fields(ctx.db, vehicle.id));
    // The plate comes from the body, because `vehicle` still holds the old one.
    if (to_review) tell_staff_to_review(ctx.db, vehicle.id, body.at("plate"));
  });
}

http::Reply approve(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::vehicle_approval());
  const Json& driver_prices = body.at("driver_prices");
  return platform::act<Flow>(ctx, Action::approve, [&](const auth::User& user, const Vehicle& vehicle) {
    platform::refuse_stale(ctx.db, "vehicles", vehicle.id, body);
    // Checked before the move, so prices that do not fit the vehicle stop the approval before
    // anything is written.
    check_driver_prices(ctx.db, vehicle.id, driver_prices);
    platform::move_status(ctx.db, approvals, vehicle.id, vehicle.approval, "approved", user.id);
    set_rejection_reason(ctx.db, vehicle.id, std::nullopt);
    set_driver_prices(ctx.db, vehicle.id, driver_prices);
    platform::audit(ctx.db, user.id, "vehicle.approve", subject_type, vehicle.id,
                    {{"approval", {vehicle.approval, "approved"}}, {"driver_prices", driver_prices}});
    // Approving an already approved vehicle still replaces its driver prices, but the owner is not
    // told again.
    if (vehicle.approval != "approved") tell_owner_approved(ctx.db, vehicle);
  });
}

http::Reply reject(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::reasoned_decision());
  const std::string reason = body.at("reason");
  return platform::act<Flow>(ctx, Action::reject, [&](const auth::User& user, const Vehicle& vehicle) {
    platform::refuse_stale(ctx.db, "vehicles", vehicle.id, body);
    platform::move_status(ctx.db, approvals, vehicle.id, vehicle.approval, "rejected", user.id);
    set_rejection_reason(ctx.db, vehicle.id, reason);
    platform::audit(ctx.db, user.id, "vehicle.reject", subject_type, vehicle.id,
                    {{"approval", {vehicle.approval, "rejected"}}, {"reason", reason}});
    tell_owner_rejected(ctx.db, vehicle, reason);
  });
}

// Moves only service_status; the approval stays as it is. The body must be empty, and only a
// change by staff is audited.
http::Reply pause_or_resume(http::Context& ctx, Action action) {
  ctx.valid(rules::bodies::empty());
  const bool pause = action == Action::pause;
  return platform::act<Flow>(ctx, action, [&](const auth::User& user, const Vehicle& vehicle) {
    const std::string to = pause ? "paused" : "listed";
    platform::move_status(ctx.db, service_states, vehicle.id, vehicle.service_status, to, user.id);
    if (auth::is_staff(user))
      platform::audit(ctx.db, user.id, pause ? "vehicle.pause" : "vehicle.resume", subject_type, vehicle.id,
                      {{"service_status", {vehicle.service_status, to}}});
  });
}

http::Reply pause(http::Context& ctx) { return pause_or_resume(ctx, Action::pause); }
http::Reply resume(http::Context& ctx) { return pause_or_resume(ctx, Action::resume); }

}  // namespace

// Only the list and creation are limited by role here. The other signed-in routes admit any active
// account, and the handler decides for the vehicle in question.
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
    // The placeholders take the file id, then the user id. A vehicle without an owner has NULL
    // there, which equals no user, so only the second branch can show its photo.
    return db
        .query(
            "SELECT 1 FROM vehicles WHERE photo_file_id = ? AND (owner_id = ? OR "
            "(approval = 'approved' AND service_status = 'listed'))",
            file.id, user.id)
        .step();
  });
  files::let_see(licence_purpose, [](db::Connection& db, const auth::User& user, const files::StoredFile& file) {
    // Unlike the photo, the licence stays closed under this rule even when the vehicle is approved
    // and listed.
    return db.query("SELECT 1 FROM vehicles WHERE licence_file_id = ? AND owner_id = ?", file.id, user.id).step();
  });
}

}  // namespace dv::vehicles

/*
 * Serves the booking requests and ties bookings to payments and to timed work. Reads and changes
 * of one booking go through platform::seen or platform::act with Flow, which supply the loaded
 * rental, so the handlers hold only the steps of the change. A new booking is requested and has a
 * charge; the on_paid callback confirms it, change_status starts and completes it, and a cancel or
 * the unpaid sweep ends it. Staff who create, move, cancel or annotate a booking here also leave
 * an audit entry.
 */
#include "rentals/routes.hpp"

#include "http/error.hpp"
#include "http/idempotency.hpp"
#include "http/listing.hpp"
#include "money/charges.hpp"
#include "platform/audit.hpp"
#include "platform/clock.hpp"
#include "platform/staff_notes.hpp"
#include "platform/status_moves.hpp"
#include "platform/workflow.hpp"
#include "rentals/actions.hpp"
#include "rentals/interval.hpp"
#include "rentals/notices.hpp"
#include "rentals/records.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "users/clients.hpp"

namespace dv::rentals {
namespace {

using http::Json;
using http::text_member;
constexpr std::string_view subject_type = "rental";
constexpr platform::NotesTable notes_table{"rental_notes", "rental_id"};
// Spliced into the availability query as SQL text. Keep it equal to the list in vehicle_held and
// in the rentals_holding index, or the periods shown as taken will differ from those a booking is
// refused for.
constexpr const char* holding = "('requested', 'confirmed', 'active')";

std::int64_t now_of(const http::Context& ctx) { return ctx.config.clock->now(); }

http::Reply list(http::Context& ctx) {
  const auth::User& user = ctx.user();
  const http::Paging paging = ctx.paging(20, 100);
  // Empty when no status is asked for, which list_sql takes as all of them.
  const std::string status = http::query_choice(ctx, "status", rules::enums::rental_statuses);
  return http::paged_rows(ctx.db, paging, list_sql(user, status),
                          [&](const db::Statement& row) { return row_json(row, user); });
}

http::Reply detail(http::Context& ctx) {
  const Rental rental = platform::seen<Flow>(ctx, Flow::actor_of(ctx));
  return http::data(detail_json(ctx, rental.id));
}

// The periods the vehicle is held from now on, without whose or which booking.
http::Reply availability(http::Context& ctx) {
  // The test gives 1 or 0 in place of the two statuses. A vehicle not on offer answers clients
  // with the same 404 as an unknown id, so they can't tell the two apart; staff see its periods
  // either way.
  auto vehicle = ctx.db.query("SELECT approval = 'approved' AND service_status = 'listed' FROM vehicles WHERE id = ?",
                              ctx.param("id"));
  if (!vehicle.step() || (!auth::is_staff(ctx.user()) && vehicle.integer(0) == 0)) throw http::Error(404, "NOT_FOUND");
  // Filters on the end and not the start, so a period already running is included, with a start in
  // the past.
  auto rows = ctx.db.query(std::string("SELECT strftime('%Y-%m-%dT%H:%M:%SZ', start_at, 'unixepoch'), "
                                       "strftime('%Y-%m-%dT%H:%M:%SZ', end_at, 'unixepoch') FROM rentals "
                                       "WHERE vehicle_id = ? AND end_at > ? AND status IN ") +
                               holding + " ORDER BY start_at",
                           ctx.param("id"), now_of(ctx));
  Json periods = Json::array();
  while (rows.step()) periods.push_back({{"start_at", rows.text(0)}, {"end_at", rows.text(1)}});
  return http::data(std::move(periods));
}

// ---- booking ----

http::Reply create(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::booking());
  const auth::User& user = ctx.user();
  const bool staff = auth::is_staff(user);
  // The client is part of the text given to http::once, next to the body, so equal bodies for two
  // organizations are two different requests.
  const std::string organization_id = users::client_of(user, body);

  // Every check runs inside: a repeat after a lost answer gets that answer,
  // even once the start has passed.
  return http::once(ctx, "POST /rentals\n" + organization_id + "\n" + body.dump(), [&] {
    if (staff && !users::is_active_organization(ctx.db, organization_id))
      http::refuse_field("organization_id", "invalid_value");
    const std::string vehicle_id = body.at("vehicle_id");
    if (!ctx.db
             .query("SELECT 1 FROM vehicles WHERE id = ? AND approval = 'approved' AND service_status = 'listed'",
                    vehicle_id)
             .step())
      throw http::Error(409, "VEHICLE_NOT_OFFERED");
    const std::string unit = body.at("unit");
    const bool with_driver = body.at("with_driver");
    std::int64_t price = 0;
    std::optional<std::int64_t> driver_price;
    {
      auto row = ctx.db.query("SELECT price, driver_price FROM vehicle_prices WHERE vehicle_id = ? AND unit = ?",
                              vehicle_id, unit);
      if (!row.step()) http::refuse_field("unit", "no_price");
      price = row.integer(0);
      if (!row.is_null(1)) driver_price = row.integer(1);
    }
    // A price row without a driver price means that the vehicle is not offered with a driver for
    // this unit. This test also makes the unchecked read of driver_price in the total valid.
    if (with_driver && !driver_price) http::refuse_field("with_driver", "no_driver");
    const std::int64_t duration = body.at("duration");
    // A unit without a known limit counts as 0, which refuses every positive duration instead of
    // letting it through unbounded.
    if (duration > rules::enums::longest_booking(unit).value_or(0)) http::refuse_field("duration", "too_big");
    const auto interval = interval_of(body.at("start_at").get<std::string>(), unit, duration);
    // interval_of gives nothing for a start that doesn't fit the unit, such as a time of day with
    // days or months, so the field is refused before the interval is read.
    if (!interval) http::refuse_field("start_at", "invalid_format");
    if (interval->end > latest_end()) http::refuse_field("duration", "too_big");
    const std::int64_t now = now_of(ctx);
    // Hours from the current minute on; days and months from today on.
    const std::int64_t earliest = unit == "hour" ? now - now % 60 : khartoum_midnight(now);
    if (interval->start < earliest) http::refuse_field("start_at", "past");

    // Checked and inserted in this one write transaction, so of two
    // bookings racing for one period exactly one is made.
    if (vehicle_held(ctx.db, vehicle_id, interval->start, interval->end)) throw http::Error(409, "VEHICLE_BUSY");

    // The driver is priced per unit, like the vehicle. Example in cents: 3 days at 5000 with a
    // driver at 2000 make 3 * 7000 = 21000.
    const std::int64_t total = duration * (price + (with_driver ? *driver_price : 0));
    const std::int64_t pay_by =
        std::min<std::int64_t>(now + unpaid_hours(ctx.db) * std::int64_t{3600}, interval->start);
    NewRental booking;
    booking.vehicle_id = vehicle_id;
    booking.organization_id = organization_id;
    booking.status = "requested";
    booking.unit = unit;
    booking.duration = duration;
    booking.start_at = interval->start;
    booking.end_at = interval->end;
    booking.with_driver = with_driver;
    booking.notes = text_member(body, "notes");
    booking.total = total;
    booking.pay_by = pay_by;
    booking.created_by = user.id;
    const std::string id = add_rental(ctx.db, booking);
    // Read back because the number is given inside add_rental, which returns only the id; the
    // charge and the notice both need it.
    const auto made = find_rental(ctx.db, id);
    money::NewCharge charge;
    charge.kind = money::rental;
    charge.subject_id = id;
    charge.subject_number = std::to_string(made->number);
    charge.payer_id = organization_id;
    charge.amount_cents = total;
    // The same deadline as the booking's pay_by. The sweep goes by the booking's, so the two must
    // stay equal for the client to be shown the one that counts.
    charge.due_at = pay_by;
    money::create_charge(ctx.db, charge);
    if (staff)
      platform::audit(
          ctx.db, user.id, "rental.create", subject_type, id,
          {{"organization_id", organization_id}, {"vehicle_id", vehicle_id}, {"total", money::amount_json(total)}});
    notices::booked(ctx.db, *made);
    return http::data(detail_json(ctx, id), 201);
  });
}

// ---- actions ----

http::Reply change_status(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::rental_status());
  const std::string to = body.at("to");
  // Whatever is not "active" is taken as completing, so the body rules must let through only these
  // two targets.
  const Action action = to == "active" ? Action::start : Action::complete;
  return platform::act<Flow>(ctx, action, [&](const auth::User& user, const Rental& rental) {
    // The rental was loaded before the move and keeps its old status, which is what the audit
    // entry below records as the status it came from.
    platform::move_status(ctx.db, statuses, rental.id, rental.status, to, user.id);
    if (auth::is_staff(user))
      platform::audit(ctx.db, user.id, "rental.status", subject_type, rental.id, {{"status", {rental.status, to}}});
    // A fleet contract's owner has earned period by period as each was paid.
    if (action == Action::complete && !rental.fleet && rental.owner_id && rental.commission_percent) {
      // Not reached for a company vehicle, which has no owner and no percent. The gross and the
      // booked percent are handed over, so a commission changed since the booking does not alter
      // this earning.
      money::NewEarning earning;
      earning.payee_id = *rental.owner_id;
      earning.source = money::rental;
      earning.subject_id = rental.id;
      earning.subject_number = std::to_string(rental.number);
      earning.gross_cents = rental.total;
      earning.commission_percent = *rental.commission_percent;  // as fixed at booking
      earning.currency = rental.currency;
      money::add_earning(ctx.db, earning);
    }
    if (action == Action::start)
      notices::started(ctx.db, user.id, rental);
    else
      notices::completed(ctx.db, user.id, rental);
  });
}

http::Reply cancel_booking(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::optional_reason());
  const auto reason = text_member(body, "reason");
  return platform::act<Flow>(ctx, Action::cancel, [&](const auth::User& user, const Rental& rental) {
    // Moves the status, ends the charge and tells the parties. An owner or client who cancels is
    // left out of the notices by user.id.
    cancel(ctx.db, rental, reason, user.id);
    if (auth::is_staff(user))
      platform::audit(ctx.db, user.id, "rental.cancel", subject_type, rental.id,
                      {{"status", {rental.status, "cancelled"}}, {"reason", reason ? Json(*reason) : Json(nullptr)}});
  });
}

// ---- staff notes ----

http::Reply notes(http::Context& ctx) {
  const Rental rental = platform::seen<Flow>(ctx, Flow::actor_of(ctx));
  return http::data(platform::staff_notes(ctx.db, notes_table, rental.id));
}

http::Reply add_note(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::note());
  // Covers the look at the booking, the note and its audit entry, so that a note is not kept
  // without the entry that names it.
  db::Transaction transaction(ctx.db);
  const Rental rental = platform::seen<Flow>(ctx, Flow::actor_of(ctx));
  Json note = platform::add_staff_note(ctx.db, notes_table, rental.id, ctx.user().id, body.at("body"));
  // Reads the note's id, so it must come before the note is moved into the answer.
  platform::audit(ctx.db, ctx.user().id, "rental.note", subject_type, rental.id, {{"note_id", note["id"]}});
  transaction.commit();
  return http::data(std::move(note), 201);
}

}  // namespace

void register_routes(http::Router& router) {
  // A vehicle_partner may list bookings, which gives those of its own vehicles, but may not book
  // or ask for availability.
  const auto may_book = http::access::roles({"admin", "employee", "organization"});
  router.get("/rentals", http::access::roles({"admin", "employee", "organization", "vehicle_partner"}), list);
  router.post("/rentals", may_book, create);
  // Anyone signed in and active asks; a booking they may not see is not found.
  router.get("/rentals/{id}", http::access::active, detail);
  // Access here asks only for an active user; who may take which step on this booking is left to
  // Flow inside the handler.
  router.post("/rentals/{id}/status", http::access::active, change_status);
  router.post("/rentals/{id}/cancel", http::access::active, cancel_booking);
  router.get("/rentals/{id}/notes", http::access::staff, notes);
  router.post("/rentals/{id}/notes", http::access::staff, add_note);
  router.get("/vehicles/{id}/availability", may_book, availability);

  // A confirmed payment confirms the booking; a booking cancelled meanwhile stays so.
  money::on_paid(money::rental, [](db::Connection& db, const std::string& rental_id, const auth::User& staff) {
    // Loaded afresh, as the booking may have changed since its charge was made. Any status but
    // requested returns quietly, so a second call for a booking already confirmed moves nothing
    // and tells nobody.
    const auto rental = find_rental(db, rental_id);
    if (!rental || rental->status != "requested") return;
    platform::move_status(db, statuses, rental->id, rental->status, "confirmed", staff.id);
    notices::confirmed(db, staff.id, *rental);
  });
  // The count of cancelled bookings is not used here. cancel_unpaid brings its own transaction, so
  // the task needs none around it.
  platform::on_due("rentals.unpaid",
                   [](db::Connection& db, std::int64_t now, const std::filesystem::path&) { cancel_unpaid(db, now); });
}

}  // namespace dv::rentals

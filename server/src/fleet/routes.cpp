// Corporate fleet requests: the request, the staff's search and offer, the
// client's answer, and on approval the bookings and the monthly payment
// periods (server/docs/fleet.md).
#include "fleet/routes.hpp"

#include <algorithm>
#include <set>

#include "files/attachments.hpp"
#include "fleet/actions.hpp"
#include "fleet/earnings.hpp"
#include "fleet/notices.hpp"
#include "fleet/periods.hpp"
#include "fleet/records.hpp"
#include "http/error.hpp"
#include "http/idempotency.hpp"
#include "http/listing.hpp"
#include "money/charges.hpp"
#include "platform/audit.hpp"
#include "platform/records.hpp"
#include "platform/request_rate.hpp"
#include "platform/status_moves.hpp"
#include "platform/workflow.hpp"
#include "rentals/interval.hpp"
#include "rentals/records.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "users/clients.hpp"

namespace dv::fleet {
namespace {

using http::Json;
using http::text_member;

// Each time check in these handlers reads this one clock, so moving it shifts the past-date checks
// and the late periods together.
std::int64_t now_of(const http::Context& ctx) { return ctx.config.clock->now(); }
// Today in Khartoum by the business clock, "YYYY-MM-DD".
std::string today_of(const http::Context& ctx) { return rentals::date_text(rentals::khartoum_day(now_of(ctx))); }

// A separator goes in only once there is text before it: {"A1", "B2"} gives "A1, B2", and an empty
// list gives "".
std::string joined(const std::vector<std::string>& plates) {
  std::string text;
  for (const auto& plate : plates) text += (text.empty() ? "" : ", ") + plate;
  return text;
}

// ---- reading ----

http::Reply list(http::Context& ctx) {
  const auth::User& user = ctx.user();
  const http::Paging paging = ctx.paging(20, 100);
  const std::string status = http::query_choice(ctx, "status", rules::enums::fleet_request_statuses);
  // An absent or empty value or "0" leaves the filter off; overdue=1 turns it on.
  const bool overdue = !ctx.query("overdue").empty() && ctx.query("overdue") != "0";
  return http::paged_rows(ctx.db, paging, request_list_sql(user, status, overdue, now_of(ctx)),
                          [&](const db::Statement& row) { return list_entry(row, user); });
}

http::Reply detail(http::Context& ctx) {
  const Request request = platform::seen<Flow>(ctx, ctx.user());
  return http::data(detail_json(ctx, ctx.user(), request.id));
}

http::Reply vehicles(http::Context& ctx) {
  // Looked up before the role check, so an organization asking about another's request learns only
  // that it is not found, and gets 403 only for a request it may see.
  const Request request = platform::seen<Flow>(ctx, ctx.user());
  if (!auth::is_staff(ctx.user())) throw http::Error(403, "FORBIDDEN");
  const auto contract = contract_of(request.start_date, request.end_date);
  // Dates that make no contract answer an empty list, not an error.
  if (!contract) return http::data(Json::array());
  return http::data(free_vehicles_json(ctx.db, request, *contract));
}

// ---- create ----

http::Reply create(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::fleet_request());
  const auth::User& user = ctx.user();
  const bool staff = auth::is_staff(user);
  const std::string organization_id = users::client_of(user, body);
  const std::string start_date = body.at("start_date");
  const std::string end_date = body.at("end_date");
  // Compared as text, which follows the calendar only because both sides are "YYYY-MM-DD":
  // "2025-09-30" sorts before "2025-10-01". A start today passes.
  if (start_date < today_of(ctx)) http::refuse_field("start_date", "past");
  // Equal dates pass, as a contract of one day: both ends are days of use.
  if (end_date < start_date) http::refuse_field("end_date", "too_small");
  const auto contract = contract_of(start_date, end_date);
  // Must come before the next check, which dereferences the contract.
  if (!contract) http::refuse_field("start_date", "invalid_format");
  // An end exactly longest_months after the start is still accepted; one day more is refused.
  if (contract->end > months_on(contract->start, longest_months)) http::refuse_field("end_date", "too_big");

  // The text names the route, the organization and the body, so staff sending like details for two
  // organizations make two distinct requests.
  return http::once(ctx, "POST /fleet-requests\n" + organization_id + "\n" + body.dump(), [&] {
    if (staff && !users::is_active_organization(ctx.db, organization_id))
      http::refuse_field("organization_id", "invalid_value");
    // Counts against a client's hourly allowance only; staff entering requests for organizations
    // are not held to it.
    if (!staff) platform::limit_client_requests(ctx, "fleet_requests");
    if (const auto attachment = text_member(body, "attachment_file_id"))
      files::check_attachment(ctx.db, user, *attachment);
    const Request made = add_request(ctx.db, body, organization_id, user.id);
    // Only staff's creations get an audit entry; a client's own is recorded by the history entry
    // add_request() writes.
    if (staff)
      platform::audit(ctx.db, user.id, "fleet.create", subject_type, made.id,
                      {{"organization_id", organization_id}, {"vehicle_count", made.vehicle_count}});
    tell_created(ctx.db, user, made);
    return http::data(detail_json(ctx, user, made.id), 201);
  });
}

// ---- actions ----

http::Reply change_status(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::fleet_status());
  const std::string to = body.at("to");
  // Whatever is not "processing" counts as not_found here, so a further target allowed by the body
  // rules would need its own action and its own notice below.
  const Action action = to == "processing" ? Action::take : Action::not_found;
  return platform::act<Flow>(ctx, action, [&](const auth::User& user, const Request& request) {
    // Taken before the move and before clear_offer(), since the audit entry compares it with a
    // second reading afterwards; read any later, it would miss what changed.
    const Json before = audited_fields(ctx.db, request.id);
    platform::move_status(ctx.db, statuses, request.id, request.status, to, user.id);
    // A move to processing leaves a saved offer in place; only not_found takes it back.
    if (to == "not_found") clear_offer(ctx.db, request.id);
    platform::audit_changes(ctx.db, user.id, "fleet.status", subject_type, request.id, before,
                            audited_fields(ctx.db, request.id));
    tell_client(ctx.db, request, to == "processing" ? "fleet.processing" : "fleet.not_found");
  });
}

// Checks everything before it writes: the start is not past, monthly prices fit the contract, and
// each vehicle is free. Only then does the request move to found and the offer get saved.
http::Reply offer(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::fleet_offer());
  return platform::act<Flow>(ctx, Action::offer, [&](const auth::User& user, const Request& request) {
    // Checked again because create() compared the start only with the day the request was made,
    // and days may have gone by since.
    if (request.start_date < today_of(ctx)) throw http::Error(409, "FLEET_STARTED");
    // Dereferenced without a test, so it needs stored dates that make a contract, as create()
    // demands.
    const Contract contract = *contract_of(request.start_date, request.end_date);
    std::vector<Price> prices;
    std::vector<std::string> vehicle_ids;
    for (const Json& match : body.at("matches")) {
      // Both lists grow in step, so prices[i] belongs to vehicle_ids[i]; save_offer() takes them
      // as parallel lists. A price of 1250.50 is kept as 125050 cents.
      prices.push_back({match.at("unit").get<std::string>(), money::to_cents(match.at("price").get<double>())});
      vehicle_ids.push_back(match.at("vehicle_id").get<std::string>());
    }
    const bool monthly = std::any_of(prices.begin(), prices.end(), [](const Price& p) { return p.unit == "month"; });
    // One monthly price is enough to require whole months: 1 March to 15 April can be offered by
    // the day, but not with any vehicle priced by the month.
    if (monthly && !whole_months(contract)) http::refuse_field("matches", "not_whole_months");
    std::set<std::string> free;
    // The search covers both type and dates, so a vehicle that cannot serve the request is refused
    // just like one already booked.
    for (const FreeVehicle& vehicle : free_vehicles(ctx.db, request, contract)) free.insert(vehicle.id);
    std::vector<std::string> taken;
    // Gathers every refused vehicle before answering, so staff see all the plates at once. An
    // unknown id appears as itself, since plate_of() falls back to it.
    for (const auto& vehicle_id : vehicle_ids)
      if (!free.count(vehicle_id)) taken.push_back(plate_of(ctx.db, vehicle_id));
    if (!taken.empty())
      throw http::Error(422, "VALIDATION", {{"matches", "invalid_value"}}, {{"plates", joined(taken)}});

    // Worked out here from the prices rather than taken from the body; approve() later compares
    // the client's figure with it.
    const std::int64_t total = contract_total(contract, prices);
    const std::string currency = body.at("currency");
    const Json before = audited_fields(ctx.db, request.id);
    platform::move_status(ctx.db, statuses, request.id, request.status, "found", user.id);
    save_offer(ctx.db, request.id, vehicle_ids, prices, currency, total);
    platform::audit_changes(ctx.db, user.id, "fleet.offer", subject_type, request.id, before,
                            audited_fields(ctx.db, request.id));
    // The total and currency are passed along because `request` was read before save_offer() and
    // still holds the earlier values.
    tell_offered(ctx.db, request, total, currency);
  });
}

http::Reply approve(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::fleet_approve());
  const Json& given = body.at("total");
  // The total may come as text or as a number; "1250.50" and 1250.5 both become 125050, so the
  // comparison below is between whole cents. Text must already be numeric, or std::stod throws.
  const std::int64_t total =
      money::to_cents(given.is_string() ? std::stod(given.get<std::string>()) : given.get<double>());
  return platform::act<Flow>(ctx, Action::approve, [&](const auth::User& user, const Request& request) {
    // The client confirms the total they saw. If they saw 100000 cents and staff have since
    // offered 120000, or the offer was taken back, nothing is approved.
    if (!request.quoted_total || *request.quoted_total != total) throw http::Error(409, "OFFER_CHANGED");
    if (request.start_date < today_of(ctx)) throw http::Error(409, "FLEET_STARTED");
    const Contract contract = *contract_of(request.start_date, request.end_date);
    const std::int64_t start_at = rentals::khartoum_start(contract.start);
    const std::int64_t end_at = rentals::khartoum_start(contract.end);
    std::vector<std::string> not_offered, busy;
    // Vehicles may have been withdrawn or booked since the offer, so each is checked again. One no
    // longer offered is not also tested for bookings, so a plate lands in one list at most.
    for (const Match& match : matches_of(ctx.db, request.id)) {
      if (!match.offered)
        not_offered.push_back(match.plate);
      else if (rentals::vehicle_held(ctx.db, match.vehicle_id, start_at, end_at))
        busy.push_back(match.plate);
    }
    // Refused whole: nothing booked, and the request stays found for staff to change the offer.
    if (!not_offered.empty()) throw http::Error(409, "VEHICLE_NOT_OFFERED", {}, {{"plates", joined(not_offered)}});
    // Reached only when all vehicles are still offered; with both problems present, the answer
    // names just the ones not offered.
    if (!busy.empty()) throw http::Error(409, "VEHICLE_BUSY", {}, {{"plates", joined(busy)}});

    platform::move_status(ctx.db, statuses, request.id, request.status, "approved", user.id);
    // book_contract() does not check the offer again, so it must stay behind the checks above. The
    // approval time passed here is read from the business clock.
    const Booked booked = book_contract(ctx.db, request, now_of(ctx), user.id);
    // `request` still carries the status read before the move, so the audit pair shows old, then
    // new.
    if (auth::is_staff(user))
      platform::audit(ctx.db, user.id, "fleet.approve", subject_type, request.id,
                      {{"status", {request.status, "approved"}}, {"rentals", booked.rentals}});
    tell_approved(ctx.db, user, request, booked);
    tell_owners_booked(ctx.db, request, booked);
  });
}

http::Reply reject(http::Context& ctx) {
  ctx.valid(rules::bodies::empty());
  // Uses the approve action, so a refusal is held to the same rule as an approval. The saved offer
  // is not cleared.
  return platform::act<Flow>(ctx, Action::approve, [&](const auth::User& user, const Request& request) {
    platform::move_status(ctx.db, statuses, request.id, request.status, "rejected", user.id);
    if (auth::is_staff(user))
      platform::audit(ctx.db, user.id, "fleet.reject", subject_type, request.id,
                      {{"status", {request.status, "rejected"}}});
    tell_rejected(ctx.db, user, request);
  });
}

}  // namespace

void register_routes(http::Router& router) {
  const auto people = http::access::roles({"admin", "employee", "organization"});
  router.get("/fleet-requests", people, list);
  router.post("/fleet-requests", people, create);
  // Anyone signed in and active asks; a request they may not see is not found.
  router.get("/fleet-requests/{id}", http::access::active, detail);
  router.get("/fleet-requests/{id}/vehicles", http::access::active, vehicles);
  // For these actions the router asks only for an active account; the handlers pass the action to
  // act<Flow>() along with what to do.
  router.post("/fleet-requests/{id}/status", http::access::active, change_status);
  router.post("/fleet-requests/{id}/matches", http::access::active, offer);
  router.post("/fleet-requests/{id}/approve", http::access::active, approve);
  router.post("/fleet-requests/{id}/reject", http::access::active, reject);

  // The attachment opens for the request's organization too.
  files::let_requester_see_attachments("fleet_requests");
  // Runs when a fleet period charge is paid, and is given the request's id, so earnings are worked
  // out from the request and not from a single charge.
  money::on_paid(money::fleet_period, [](db::Connection& db, const std::string& request_id, const auth::User&) {
    earn_paid_periods(db, request_id);
  });
}

}  // namespace dv::fleet

// End-to-end solutions: the request, its pricing and offer, the client's
// answer and charge, and the shipments and quote requests made for it
// (server/docs/solutions.md).
#include "solutions/routes.hpp"

#include <cmath>

#include "delivery/records.hpp"
#include "files/attachments.hpp"
#include "http/error.hpp"
#include "http/idempotency.hpp"
#include "http/listing.hpp"
#include "money/charges.hpp"
#include "platform/audit.hpp"
#include "platform/records.hpp"
#include "platform/request_rate.hpp"
#include "platform/status_moves.hpp"
#include "platform/workflow.hpp"
#include "procurement/requests.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "solutions/actions.hpp"
#include "solutions/notices.hpp"
#include "solutions/records.hpp"
#include "users/clients.hpp"

namespace dv::solutions {
namespace {

using http::Json;
using http::text_member;

http::Reply list(http::Context& ctx) {
  const auth::User& user = ctx.user();
  const http::Paging paging = ctx.paging(20, 100);
  const std::string status = http::query_choice(ctx, "status", rules::enums::solution_statuses);
  return http::paged_rows(ctx.db, paging, solution_list_sql(user, status),
                          [&](const db::Statement& row) { return list_entry(row, user); });
}

http::Reply detail(http::Context& ctx) {
  const Solution solution = platform::seen<Flow>(ctx, ctx.user());
  return http::data(detail_json(ctx.db, ctx.user(), solution.id));
}

// "Today" in Khartoum by the business clock.
std::string today(http::Context& ctx) {
  // Khartoum is two hours ahead of UTC with no summer time, so a fixed shift will do: at 22:30 UTC
  // the day there is already the next one.
  auto row = ctx.db.query("SELECT date(?, 'unixepoch', '+2 hours')", ctx.config.clock->now());
  row.step();
  return row.text(0);
}

http::Reply create(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::solution_request());
  const auth::User& user = ctx.user();
  const bool staff = auth::is_staff(user);
  const std::string organization_id = users::client_of(user, body);
  const auto needed_by = text_member(body, "needed_by");
  if (needed_by && *needed_by < today(ctx)) http::refuse_field("needed_by", "past");

  db::Transaction transaction(ctx.db);
  if (staff && !users::is_active_organization(ctx.db, organization_id))
    http::refuse_field("organization_id", "invalid_value");
  if (!staff) platform::limit_client_requests(ctx, "solutions");
  if (!ctx.db
           .query("SELECT 1 FROM cities WHERE id = ? AND active = 1", body.at("destination_city_id").get<std::string>())
           .step())
    http::refuse_field("destination_city_id", "invalid_value");
  if (const auto attachment = text_member(body, "attachment_file_id"))
    files::check_attachment(ctx.db, user, *attachment);
  const Solution made = add_solution(ctx.db, body, organization_id, user.id);
  if (staff) {
    platform::audit(ctx.db, user.id, "solution.create", subject_type, made.id, {{"organization_id", organization_id}});
    tell_client(ctx.db, made, "solutions.entered");
  } else {
    tell_staff(ctx.db, made, "solutions.new");
  }
  Json record = detail_json(ctx.db, user, made.id);
  transaction.commit();
  return http::data(std::move(record), 201);
}

// Pass the solution as it was before the move: its status becomes the first half of the pair, for
// example ["pricing", "offered"]. A client's own step is not audited; the history keeps who took
// it.
void audit_status(db::Connection& db, const auth::User& user, std::string_view action, const Solution& solution,
                  std::string_view to, Json changes = Json::object()) {
  if (!auth::is_staff(user)) return;
  changes["status"] = {solution.status, to};
  platform::audit(db, user.id, action, subject_type, solution.id, changes);
}

http::Reply change_status(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::solution_status());
  const std::string to = body.at("to");
  const Action action = to == "pricing" ? Action::price : to == "in_progress" ? Action::start : Action::complete;
  return platform::act<Flow>(ctx, action, [&](const auth::User& user, const Solution& solution) {
    if (action == Action::complete) {
      if (const auto open = open_shipments(ctx.db, solution.id); !open.empty())
        throw http::Error(409, "SOLUTION_SHIPMENTS_OPEN", {}, {{"shipments", open}});
    }
    platform::move_status(ctx.db, statuses, solution.id, solution.status, to, user.id);
    audit_status(ctx.db, user, "solution.status", solution, to);
    tell_client(ctx.db, solution,
                action == Action::price   ? "solutions.pricing"
                : action == Action::start ? "solutions.started"
                                          : "solutions.completed");
  });
}

http::Reply offer(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::solution_offer());
  const std::int64_t amount = money::to_cents(body.at("amount").get<double>());
  const std::string currency = body.at("currency");
  const auto note = text_member(body, "note");
  return platform::act<Flow>(ctx, Action::offer, [&](const auth::User& user, const Solution& solution) {
    const Json before = offer_fields(ctx.db, solution.id);
    platform::move_status(ctx.db, statuses, solution.id, solution.status, "offered", user.id);
    set_offer(ctx.db, solution.id, amount, currency, note);
    if (auth::is_staff(user))
      platform::audit_changes(ctx.db, user.id, "solution.offer", subject_type, solution.id, before,
                              offer_fields(ctx.db, solution.id));
    Solution offered = solution;
    offered.offer_amount = amount;
    offered.currency = currency;
    tell_client(ctx.db, offered, "solutions.offered");
  });
}

// The amount the client answered is the current offer to the cent: a
// fraction of a cent off is another amount, not a rounding.
bool same_amount(double given, std::int64_t offer_cents) {
  // The product is rarely exact: 19.99 * 100.0 comes out a hair below 1999, so comparing with ==
  // would refuse a right answer. The margin is a thousandth of a cent: 19.99 matches 1999, while
  // 19.995 is half a cent off and does not.
  return std::fabs(given * 100.0 - static_cast<double>(offer_cents)) < 1e-3;
}

http::Reply accept(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::solution_accept());
  const double given = body.at("amount").get<double>();
  return platform::act<Flow>(ctx, Action::accept, [&](const auth::User& user, const Solution& solution) {
    if (!solution.offer_amount || !same_amount(given, *solution.offer_amount)) throw http::Error(409, "OFFER_CHANGED");
    platform::move_status(ctx.db, statuses, solution.id, solution.status, "accepted", user.id);
    bill_offer(ctx.db, solution);
    audit_status(ctx.db, user, "solution.accept", solution, "accepted",
                 {{"amount", money::amount_json(*solution.offer_amount)}, {"currency", solution.currency}});
    tell_other_side(ctx.db, user, solution, "solutions.accepted");
  });
}

http::Reply decline(http::Context& ctx) {
  ctx.valid(rules::bodies::empty());
  return platform::act<Flow>(ctx, Action::accept, [&](const auth::User& user, const Solution& solution) {
    platform::move_status(ctx.db, statuses, solution.id, solution.status, "declined", user.id);
    audit_status(ctx.db, user, "solution.decline", solution, "declined");
    tell_other_side(ctx.db, user, solution, "solutions.declined");
  });
}

// What a solution answers of a shipment or quote request made for it.
http::Reply made_for_it(const Json& made) {
  return http::data({{"id", made.at("id")}, {"number", made.at("number")}, {"status", made.at("status")}}, 201);
}

http::Reply add_delivery(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::delivery_order());
  const std::string solution_id = ctx.param("id");
  // The idempotency bookkeeping holds the write transaction, so the action
  // is judged inside it rather than through platform::act.
  return http::once(ctx, "POST /solution-requests/" + solution_id + "/delivery-orders\n" + body.dump(), [&] {
    const auth::User user = Flow::actor_of(ctx);
    const Solution solution = platform::seen<Flow>(ctx, user);
    platform::refuse_if(Flow::refusal(ctx, user, solution, Action::add_delivery));
    if (const auto given = text_member(body, "organization_id"); given && *given != solution.organization_id)
      http::refuse_field("organization_id", "invalid_value");
    return made_for_it(delivery::create_order(ctx.db, user, body, solution.organization_id, solution.id));
  });
}

http::Reply add_quote_request(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::quote_request());
  return platform::act<Flow>(ctx, Action::add_quote_request, [&](const auth::User& user, const Solution& solution) {
    // It prices the solution for staff: no client's name goes on it.
    if (body.contains("organization_id")) http::refuse_field("organization_id", "invalid_value");
    return made_for_it(procurement::create_request(ctx.db, user, body, std::nullopt, solution.id));
  });
}

}  // namespace

void register_routes(http::Router& router) {
  const auto may_ask = http::access::roles({"admin", "employee", "organization"});
  router.get("/solution-requests", may_ask, list);
  router.post("/solution-requests", may_ask, create);
  // Anyone signed in and active asks; a solution they may not see is not found.
  router.get("/solution-requests/{id}", http::access::active, detail);
  router.post("/solution-requests/{id}/status", http::access::active, change_status);
  router.post("/solution-requests/{id}/offer", http::access::active, offer);
  router.post("/solution-requests/{id}/accept", http::access::active, accept);
  router.post("/solution-requests/{id}/decline", http::access::active, decline);
  router.post("/solution-requests/{id}/delivery-orders", http::access::active, add_delivery);
  router.post("/solution-requests/{id}/quote-requests", http::access::active, add_quote_request);

  // A confirmed receipt pays the accepted solution; money's own notice tells the client.
  money::on_paid(money::solution, [](db::Connection& db, const std::string& solution_id, const auth::User& staff) {
    const auto solution = find_solution(db, solution_id);
    if (solution && solution->status == "accepted")
      platform::move_status(db, statuses, solution_id, solution->status, "payment_confirmed", staff.id);
  });
  // The solution's organization opens the attachment too.
  files::let_requester_see_attachments("solutions");
}

}  // namespace dv::solutions

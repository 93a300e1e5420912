// End-to-end solutions: the request, its pricing and offer, the client's
// answer and charge, and the shipments and quote requests made for it
// (server/docs/solutions.md).
#include "solutions/routes.hpp"

#include <cmath>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "delivery/records.hpp"
#include "files/attachments.hpp"
#include "http/error.hpp"
#include "http/idempotency.hpp"
#include "http/listing.hpp"
#include "money/charges.hpp"
#include "notifications/notify.hpp"
#include "platform/audit.hpp"
#include "platform/history.hpp"
#include "platform/status_moves.hpp"
#include "procurement/requests.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "solutions/actions.hpp"
#include "users/clients.hpp"

namespace dv::solutions {
namespace {

using http::Json;
constexpr std::string_view subject_type = "solution";
constexpr platform::HistoryTable history_table{"solution_history", "solution_id"};
constexpr platform::StatusTable statuses{"solutions", "SOLUTION_STATE", history_table};

using http::text_member;

struct Solution : SolutionState {
  std::string id;
  std::int64_t number = 0;
  std::optional<std::int64_t> offer_amount;  // cents
  std::string currency;
};

std::optional<Solution> find_solution(db::Connection& db, const std::string& id) {
  auto row = db.query(
      "SELECT id, number, status, organization_id, offer_amount, COALESCE(currency, 'SDG') FROM solutions "
      "WHERE id = ?",
      id);
  if (!row.step()) return std::nullopt;
  Solution solution;
  solution.id = row.text(0);
  solution.number = row.integer(1);
  solution.status = row.text(2);
  solution.organization_id = row.text(3);
  if (!row.is_null(4)) solution.offer_amount = row.integer(4);
  solution.currency = row.text(5);
  return solution;
}

// The solution of the path as this user may see it, else 404.
Solution seen_solution(http::Context& ctx) {
  auto solution = find_solution(ctx.db, ctx.param("id"));
  if (!solution || !may_see(ctx.user(), *solution)) throw http::Error(404, "NOT_FOUND");
  return *solution;
}

// ---- telling ----

// One change told in both languages; `{n}` stands for "#" and the number,
// `{amount}` for the offer with its currency.
struct News {
  const char* title_ar;
  const char* title_en;
  const char* body_ar;
  const char* body_en;
};

void tell(db::Connection& db, const std::string& user_id, bool staff_link, const Solution& solution, const News& news) {
  notifications::Message message{news.title_ar, news.title_en, news.body_ar, news.body_en,
                                 (staff_link ? "/admin/solutions/" : "/solutions/") + solution.id};
  const std::string number = "#" + std::to_string(solution.number);
  const std::string amount =
      solution.offer_amount ? money::money_text(*solution.offer_amount, solution.currency) : std::string();
  for (std::string* text : {&message.body_ar, &message.body_en}) {
    for (const auto& [key, value] : {std::pair<std::string_view, const std::string&>{"{n}", number},
                                     std::pair<std::string_view, const std::string&>{"{amount}", amount}})
      if (const auto at = text->find(key); at != std::string::npos) text->replace(at, key.size(), value);
  }
  notifications::notify(db, user_id, message);
}

void tell_client(db::Connection& db, const Solution& solution, const News& news) {
  tell(db, solution.organization_id, false, solution, news);
}

void tell_staff(db::Connection& db, const Solution& solution, const News& news) {
  for (const auto& staff_id : notifications::active_staff(db)) tell(db, staff_id, true, solution, news);
}

// The other side of an answer: staff when the client gave it, the client
// when staff recorded it.
void tell_other_side(db::Connection& db, const auth::User& user, const Solution& solution, const News& news) {
  if (auth::is_staff(user))
    tell_client(db, solution, news);
  else
    tell_staff(db, solution, news);
}

const News news_new{"طلب حل لوجستي جديد", "New solution request", "طلبت مؤسسة حلًّا لوجستيًا متكاملًا (الطلب {n}).",
                    "An organization asked for an end-to-end logistics solution (request {n})."};
const News news_entered{"طلب حل باسمك", "A solution request in your name", "سجّل فريق دنفيلو طلب الحل {n} لكم.",
                        "The Dunvelo team entered solution request {n} for you."};
const News news_pricing{"بدأ تسعير طلبك", "Your request is being priced", "بدأ فريق دنفيلو تسعير طلب الحل {n}.",
                        "The Dunvelo team started pricing solution request {n}."};
const News news_offered{"عرض سعر لطلبك", "An offer for your request", "عرضنا لطلب الحل {n}: {amount}.",
                        "Our offer for solution request {n}: {amount}."};
const News news_accepted{"قُبل العرض", "Offer accepted", "قُبل عرض طلب الحل {n} ({amount}).",
                         "The offer for solution request {n} ({amount}) was accepted."};
const News news_declined{"رُفض العرض", "Offer declined", "رُفض عرض طلب الحل {n}.",
                         "The offer for solution request {n} was declined."};
const News news_started{"بدأ العمل على طلبك", "Work on your request started", "بدأ فريق دنفيلو تنفيذ طلب الحل {n}.",
                        "The Dunvelo team started the work on solution request {n}."};
const News news_completed{"اكتمل طلبك", "Your request is completed", "اكتمل تنفيذ طلب الحل {n}.",
                          "Solution request {n} is completed."};

// ---- reading ----

Json optional_json(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

const std::string row_columns =
    "s.id, s.number, s.status, s.offer_amount, s.currency, s.description, "
    "COALESCE(NULLIF(o.organization_name, ''), o.name), c.name_ar, c.name_en, "
    "strftime('%Y-%m-%dT%H:%M:%SZ', s.created_at, 'unixepoch')";
const std::string row_joins = " JOIN users o ON o.id = s.organization_id JOIN cities c ON c.id = s.destination_city_id";

// What list entries and details share. Only staff learn whose it is: a
// client knows its own name.
Json row_json(const db::Statement& row, bool staff) {
  Json value = {{"id", row.text(0)},          {"number", row.integer(1)}, {"status", row.text(2)},
                {"description", row.text(5)}, {"city_ar", row.text(7)},   {"city_en", row.text(8)},
                {"created_at", row.text(9)}};
  if (!row.is_null(3)) {
    value["offer_amount"] = money::amount_json(row.integer(3));
    value["currency"] = row.text(4);
  }
  if (staff) value["organization"] = {{"name", row.text(6)}};
  return value;
}

// Shipments and quote requests of the solution: id, number, status, oldest first.
Json linked(db::Connection& db, const std::string& sql, const std::string& solution_id) {
  auto rows = db.query(sql, solution_id);
  Json list = Json::array();
  while (rows.step()) list.push_back({{"id", rows.text(0)}, {"number", rows.integer(1)}, {"status", rows.text(2)}});
  return list;
}

Json detail_json(db::Connection& db, const auth::User& user, const std::string& id) {
  auto row = db.query("SELECT " + row_columns +
                          ", s.organization_id, o.phone, s.needed_by, s.attachment_file_id, s.offer_note, "
                          "s.destination_city_id FROM solutions s" +
                          row_joins + " WHERE s.id = ?",
                      id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  const SolutionState state{row.text(2), row.text(10)};
  if (!may_see(user, state)) throw http::Error(404, "NOT_FOUND");
  const bool staff = auth::is_staff(user);
  Json value = row_json(row, staff);
  if (staff) value["organization"]["phone"] = optional_json(row.optional_text(11));
  value["needed_by"] = optional_json(row.optional_text(12));
  value["attachment_file_id"] = optional_json(row.optional_text(13));
  value["offer_note"] = optional_json(row.optional_text(14));
  value["destination_city_id"] = row.text(15);
  value["actions"] = allowed_actions(user, state);
  Json charge = money::charge_of(db, money::solution, id, user);
  if (!charge.is_null()) value["charge"] = std::move(charge);
  value["delivery_orders"] = linked(
      db, "SELECT id, number, status FROM delivery_orders WHERE solution_id = ? AND deleted_at IS NULL ORDER BY number",
      id);
  // Supplier prices are the staff's working papers.
  if (staff)
    value["quote_requests"] =
        linked(db, "SELECT id, number, status FROM quote_requests WHERE solution_id = ? ORDER BY number", id);
  value["history"] = platform::history_entries(db, history_table, id);
  return value;
}

auto solution_list_sql(const auth::User& user, const std::string& status) {
  std::string where = " WHERE 1";
  if (!auth::is_staff(user)) where += " AND s.organization_id = p.me";
  if (!status.empty()) where += " AND s.status = p.status";
  const std::string with = "WITH p(me, status) AS (SELECT ?, ?) ";
  return http::list_sql(
      with + "SELECT count(*) FROM p, solutions s" + where,
      with + "SELECT " + row_columns + " FROM p, solutions s" + row_joins + where + " ORDER BY s.number DESC", user.id,
      status);
}

http::Reply list(http::Context& ctx) {
  const bool staff = auth::is_staff(ctx.user());
  const http::Paging paging = ctx.paging(20, 100);
  const std::string status = http::query_choice(ctx, "status", rules::enums::solution_statuses);
  return http::paged_rows(ctx.db, paging, solution_list_sql(ctx.user(), status),
                          [&](const db::Statement& row) { return row_json(row, staff); });
}

http::Reply detail(http::Context& ctx) { return http::data(detail_json(ctx.db, ctx.user(), ctx.param("id"))); }

// ---- create ----

// "Today" in Khartoum by the business clock.
std::string today(http::Context& ctx) {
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
  const std::string city_id = body.at("destination_city_id");
  if (!ctx.db.query("SELECT 1 FROM cities WHERE id = ? AND active = 1", city_id).step())
    http::refuse_field("destination_city_id", "invalid_value");
  const auto attachment = text_member(body, "attachment_file_id");
  if (attachment) files::check_attachment(ctx.db, user, *attachment);
  const std::int64_t number = db::next_number(ctx.db, "solutions", 5001);
  const std::string id = db::new_id();
  const auto now = auth::unix_now();
  ctx.db.run(
      "INSERT INTO solutions (id, number, organization_id, status, description, destination_city_id, needed_by, "
      "attachment_file_id, created_by, created_at, updated_at) VALUES (?, ?, ?, 'submitted', ?, ?, ?, ?, ?, ?, ?)",
      id, number, organization_id, body.at("description").get<std::string>(), city_id, needed_by, attachment, user.id,
      now, now);
  platform::add_history(ctx.db, history_table, id, "submitted", std::nullopt, user.id);
  Solution made;
  made.id = id;
  made.number = number;
  made.status = "submitted";
  made.organization_id = organization_id;
  if (staff) {
    platform::audit(ctx.db, user.id, "solution.create", subject_type, id, {{"organization_id", organization_id}});
    tell_client(ctx.db, made, news_entered);
  } else {
    tell_staff(ctx.db, made, news_new);
  }
  Json record = detail_json(ctx.db, user, id);
  transaction.commit();
  return http::data(std::move(record), 201);
}

// ---- actions ----

// Judges the action on the solution of the path inside the caller's write
// transaction, so the judgement still holds when written.
Solution judged(http::Context& ctx, Action action) {
  const Solution solution = seen_solution(ctx);
  if (const auto refused = refusal(ctx.user(), solution, action)) throw http::Error(refused->status, refused->code);
  return solution;
}

// Runs an action in one write transaction and answers the record as it now is.
template <class Change>
http::Reply acting(http::Context& ctx, Action action, Change change) {
  db::Transaction transaction(ctx.db);
  const Solution solution = judged(ctx, action);
  change(solution);
  Json record = detail_json(ctx.db, ctx.user(), solution.id);
  transaction.commit();
  return http::data(std::move(record));
}

void audit_status(db::Connection& db, const auth::User& user, std::string_view action, const Solution& solution,
                  std::string_view to, Json changes = Json::object()) {
  if (!auth::is_staff(user)) return;
  changes["status"] = {solution.status, to};
  platform::audit(db, user.id, action, subject_type, solution.id, changes);
}

// Shipments not yet delivered or cancelled, as "#1001, #1002".
std::string open_shipments(db::Connection& db, const std::string& solution_id) {
  auto rows = db.query(
      "SELECT number FROM delivery_orders WHERE solution_id = ? AND deleted_at IS NULL "
      "AND status NOT IN ('delivered', 'cancelled') ORDER BY number",
      solution_id);
  std::string numbers;
  while (rows.step()) numbers += (numbers.empty() ? "#" : ", #") + std::to_string(rows.integer(0));
  return numbers;
}

http::Reply change_status(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::solution_status());
  const std::string to = body.at("to");
  const Action action = to == "pricing" ? Action::price : to == "in_progress" ? Action::start : Action::complete;
  return acting(ctx, action, [&](const Solution& solution) {
    if (action == Action::complete) {
      if (const auto open = open_shipments(ctx.db, solution.id); !open.empty())
        throw http::Error(409, "SOLUTION_SHIPMENTS_OPEN", {}, {{"shipments", open}});
    }
    platform::move_status(ctx.db, statuses, solution.id, solution.status, to, ctx.user().id);
    audit_status(ctx.db, ctx.user(), "solution.status", solution, to);
    tell_client(ctx.db, solution,
                action == Action::price   ? news_pricing
                : action == Action::start ? news_started
                                          : news_completed);
  });
}

http::Reply offer(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::solution_offer());
  const std::int64_t amount = money::to_cents(body.at("amount").get<double>());
  const std::string currency = body.at("currency");
  const auto note = text_member(body, "note");
  return acting(ctx, Action::offer, [&](const Solution& solution) {
    // A changed offer replaces the old one whole, note included.
    ctx.db.run(
        "UPDATE solutions SET status = 'offered', offer_amount = ?, currency = ?, offer_note = ?, updated_at = ? "
        "WHERE id = ? AND status = ?",
        amount, currency, note, auth::unix_now(), solution.id, solution.status);
    if (ctx.db.changes() != 1) throw http::Error(409, "SOLUTION_STATE");
    platform::add_history(ctx.db, history_table, solution.id, "offered", std::nullopt, ctx.user().id);
    Json before = solution.offer_amount
                      ? Json{{"amount", money::amount_json(*solution.offer_amount)}, {"currency", solution.currency}}
                      : Json(nullptr);
    audit_status(ctx.db, ctx.user(), "solution.offer", solution, "offered",
                 {{"offer", {before, {{"amount", money::amount_json(amount)}, {"currency", currency}}}}});
    Solution offered = solution;
    offered.offer_amount = amount;
    offered.currency = currency;
    tell_client(ctx.db, offered, news_offered);
  });
}

// The amount the client answered is the current offer to the cent: a
// fraction of a cent off is another amount, not a rounding.
bool same_amount(double given, std::int64_t offer_cents) {
  return std::fabs(given * 100.0 - static_cast<double>(offer_cents)) < 1e-3;
}

http::Reply accept(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::solution_accept());
  const double given = body.at("amount").get<double>();
  return acting(ctx, Action::accept, [&](const Solution& solution) {
    if (!solution.offer_amount || !same_amount(given, *solution.offer_amount)) throw http::Error(409, "OFFER_CHANGED");
    platform::move_status(ctx.db, statuses, solution.id, solution.status, "accepted", ctx.user().id);
    // No deadline: a solution is never cancelled, so none would be applied.
    money::NewCharge charge;
    charge.kind = money::solution;
    charge.subject_id = solution.id;
    charge.subject_number = std::to_string(solution.number);
    charge.payer_id = solution.organization_id;
    charge.amount_cents = *solution.offer_amount;
    charge.currency = solution.currency;
    money::create_charge(ctx.db, charge);
    audit_status(ctx.db, ctx.user(), "solution.accept", solution, "accepted",
                 {{"amount", money::amount_json(*solution.offer_amount)}, {"currency", solution.currency}});
    tell_other_side(ctx.db, ctx.user(), solution, news_accepted);
  });
}

http::Reply decline(http::Context& ctx) {
  ctx.valid(rules::bodies::empty());
  return acting(ctx, Action::accept, [&](const Solution& solution) {
    platform::move_status(ctx.db, statuses, solution.id, solution.status, "declined", ctx.user().id);
    audit_status(ctx.db, ctx.user(), "solution.decline", solution, "declined");
    tell_other_side(ctx.db, ctx.user(), solution, news_declined);
  });
}

// ---- shipments and quote requests ----

http::Reply add_delivery(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::delivery_order());
  const std::string solution_id = ctx.param("id");
  return http::once(ctx, "POST /solution-requests/" + solution_id + "/delivery-orders\n" + body.dump(), [&] {
    const Solution solution = judged(ctx, Action::add_delivery);
    if (const auto given = text_member(body, "organization_id"); given && *given != solution.organization_id)
      http::refuse_field("organization_id", "invalid_value");
    Json made = delivery::create_order(ctx.db, ctx.user(), body, solution.organization_id, solution.id);
    return http::data({{"id", made.at("id")}, {"number", made.at("number")}, {"status", made.at("status")}}, 201);
  });
}

http::Reply add_quote_request(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::quote_request());
  db::Transaction transaction(ctx.db);
  const Solution solution = judged(ctx, Action::add_quote_request);
  // It prices the solution for staff: no client's name goes on it.
  if (body.contains("organization_id")) http::refuse_field("organization_id", "invalid_value");
  Json made = procurement::create_request(ctx.db, ctx.user(), body, std::nullopt, solution.id);
  transaction.commit();
  return http::data({{"id", made.at("id")}, {"number", made.at("number")}, {"status", made.at("status")}}, 201);
}

}  // namespace

std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& status) {
  return http::count_of(db, solution_list_sql(user, status));
}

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
    db.run("UPDATE solutions SET status = 'payment_confirmed', updated_at = ? WHERE id = ? AND status = 'accepted'",
           auth::unix_now(), solution_id);
    if (db.changes() == 1)
      platform::add_history(db, history_table, solution_id, "payment_confirmed", std::nullopt, staff.id);
  });
  // The solution's organization opens the attachment too.
  files::let_requester_see_attachments("solutions");
}

}  // namespace dv::solutions

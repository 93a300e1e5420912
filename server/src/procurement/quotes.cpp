// Quote requests: raising them, sending them to suppliers, the suppliers'
// own quotes, the award and the close (server/docs/procurement.md).
#include <map>
#include <set>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "http/error.hpp"
#include "http/listing.hpp"
#include "money/charges.hpp"
#include "notifications/notify.hpp"
#include "platform/audit.hpp"
#include "platform/status_moves.hpp"
#include "procurement/actions.hpp"
#include "procurement/internal.hpp"
#include "procurement/quote_lines.hpp"
#include "procurement/requests.hpp"
#include "procurement/routes.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "users/clients.hpp"

namespace dv::procurement {
namespace {

using http::Json;
// Serves the quote-request endpoints: each handler turns the signed-in user into an Actor, works
// on the database through SQL and answers with JSON built for that actor. Reads go through
// seen_request, which hides what the actor may not see, and then through detail_json, quotes_of or
// the paged list. The four actions send, quote, award and close share acting, which loads, judges,
// changes, re-reads and commits in one transaction. The JSON helpers read columns by position, so
// the SELECT texts and the helpers must change together. Money and quantities are kept as whole
// hundredths throughout.
constexpr std::string_view subject_type = "quote_request";

// RequestState holds what the rules in may_see, refusal and allowed_actions judge. The id and
// number are added for the handlers, which need them for SQL, links and message texts.
struct Request : RequestState {
  std::string id;
  std::int64_t number = 0;
};

// The request as the rules see it for this actor, or nothing.
std::optional<Request> find_request(db::Connection& db, const Actor& actor, const std::string& id) {
  // The left join keeps the request even when no quote row matches the bound supplier, and
  // my_quote_status then stays empty. It can't double the request, since a supplier has one row
  // per request: the upsert in send relies on that unique pair.
  auto row = db.query(
      "SELECT r.id, r.number, r.status, r.organization_id, r.solution_id, mq.status, "
      "EXISTS (SELECT 1 FROM supplier_quotes q WHERE q.request_id = r.id AND q.status = 'quoted') "
      "FROM quote_requests r LEFT JOIN supplier_quotes mq ON mq.request_id = r.id AND mq.supplier_id = ? "
      "WHERE r.id = ?",
      actor.kind == Actor::Kind::supplier ? actor.user->id : std::string(), id);
  if (!row.step()) return std::nullopt;
  Request request;
  request.id = row.text(0);
  request.number = row.integer(1);
  request.status = row.text(2);
  request.organization_id = row.optional_text(3);
  request.solution_id = row.optional_text(4);
  request.my_quote_status = row.optional_text(5);
  // Counts only quotes whose status is 'quoted' right now. After an award or a close this is
  // false, because both overwrite the status of all the request's quotes.
  request.has_quoted = row.integer(6) != 0;
  return request;
}

// An unknown id and a request the actor may not see give the same 404, so the answer doesn't
// reveal that a hidden request exists.
Request seen_request(http::Context& ctx, const Actor& actor) {
  auto request = find_request(ctx.db, actor, ctx.param("id"));
  if (!request || !may_see(actor, *request)) throw http::Error(404, "NOT_FOUND");
  return *request;
}

// Quantities are stored in hundredths, so 2.5 units is 250 in the row and goes through the same
// amount_json as a price.
Json items_of(db::Connection& db, const std::string& request_id) {
  auto rows =
      db.query("SELECT id, name, quantity, unit FROM quote_items WHERE request_id = ? ORDER BY position", request_id);
  // Started as an array on purpose: a default Json is null, and a request without rows would
  // otherwise answer null instead of [].
  Json items = Json::array();
  while (rows.step())
    items.push_back({{"id", rows.text(0)},
                     {"name", rows.text(1)},
                     {"quantity", money::amount_json(rows.integer(2))},
                     {"unit", rows.text(3)}});
  return items;
}

// The join to quote_items is there for the order alone. Lines come back in the order of the
// request's items, whatever order the supplier sent them in.
Json lines_of(db::Connection& db, const std::string& quote_id) {
  auto rows = db.query(
      "SELECT l.item_id, l.unit_price, l.line_total FROM supplier_quote_lines l JOIN quote_items i ON i.id = l.item_id "
      "WHERE l.quote_id = ? ORDER BY i.position",
      quote_id);
  Json lines = Json::array();
  while (rows.step())
    lines.push_back({{"item_id", rows.text(0)},
                     {"unit_price", money::amount_json(rows.integer(1))},
                     {"line_total", money::amount_json(rows.integer(2))}});
  return lines;
}

// Keeps the member in the answer with a null value, so clients find the key whether or not there
// is a text.
Json optional_json(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

// One supplier quote: its own part; the staff's view adds the supplier.
const std::string quote_columns = "q.id, q.status, q.total, q.currency, q.note";
// Expects the row to begin with quote_columns, in that order, as columns 0 to 4. A caller may
// select more after them, as quotes_of does from column 5. The total is null until the supplier
// has priced the request, which is why it is tested before being read as a number.
Json quote_json(db::Connection& db, db::Statement& row) {
  const std::string id = row.text(0);
  return {{"id", id},
          {"status", row.text(1)},
          {"total", row.is_null(2) ? Json(nullptr) : money::amount_json(row.integer(2))},
          {"currency", row.text(3)},
          {"lines", lines_of(db, id)},
          {"note", optional_json(row.optional_text(4))}};
}

// Does no access check and includes names and phones, so the caller must have made sure the reader
// is staff. A supplier without a profile still appears, under the user's own name and with a null
// city.
Json quotes_of(db::Connection& db, const std::string& request_id) {
  // In the order the answers came; those still unanswered last.
  auto rows = db.query("SELECT " + quote_columns +
                           ", u.id, COALESCE(p.company_name, u.name), c.name_ar, c.name_en, u.phone "
                           "FROM supplier_quotes q JOIN users u ON u.id = q.supplier_id "
                           "LEFT JOIN supplier_profiles p ON p.user_id = u.id LEFT JOIN cities c ON c.id = p.city_id "
                           "WHERE q.request_id = ? ORDER BY q.quoted_at IS NULL, q.quoted_at, q.invited_at, q.id",
                       request_id);
  Json quotes = Json::array();
  while (rows.step()) {
    Json quote = quote_json(db, rows);
    // Columns 5 to 9 are the ones appended after the five of quote_columns. Adding a column to
    // quote_columns shifts these numbers.
    quote["supplier"] = {{"id", rows.text(5)},
                         {"name", rows.text(6)},
                         {"city_ar", optional_json(rows.optional_text(7))},
                         {"city_en", optional_json(rows.optional_text(8))},
                         {"phone", optional_json(rows.optional_text(9))}};
    quotes.push_back(std::move(quote));
  }
  return quotes;
}

// Gives null when this supplier has no quote row for the request. The pair of request and supplier
// picks at most one row.
Json my_quote(db::Connection& db, const std::string& request_id, const std::string& supplier_id) {
  auto row =
      db.query("SELECT " + quote_columns + " FROM supplier_quotes q WHERE q.request_id = ? AND q.supplier_id = ?",
               request_id, supplier_id);
  return row.step() ? quote_json(db, row) : Json(nullptr);
}

// Columns 0 to 12 of each list entry and detail. row_json reads 0 to 8, detail_json 9 to 12, and
// the list appends its own from 13, so a new column here moves the list's numbers too. The stored
// time is unix seconds and leaves as UTC text: 0 would read 1970-01-01T00:00:00Z. An empty
// organization_name is turned into null so that COALESCE falls back to the user's name.
const std::string row_columns =
    "r.id, r.number, r.status, strftime('%Y-%m-%dT%H:%M:%SZ', r.created_at, 'unixepoch'), c.name_ar, c.name_en, "
    "r.organization_id, COALESCE(NULLIF(o.organization_name, ''), o.name), o.phone, r.delivery_city_id, "
    "r.needed_by, r.notes, r.solution_id";
// The city can be an inner join because create_request refuses a request without a known delivery
// city. The client needs a left join, as staff may raise a request for no organization.
const std::string row_joins =
    " JOIN cities c ON c.id = r.delivery_city_id LEFT JOIN users o ON o.id = r.organization_id";

// What list entries and details share. A supplier never learns the client.
Json row_json(db::Connection& db, const Actor& actor, db::Statement& row) {
  const std::string id = row.text(0);
  Json value = {{"id", id},
                {"number", row.integer(1)},
                {"status", row.text(2)},
                {"created_at", row.text(3)},
                {"items", items_of(db, id)},
                {"city_ar", row.text(4)},
                {"city_en", row.text(5)}};
  // Without a client, or for a supplier, the member is left out altogether rather than set to
  // null.
  if (!row.is_null(6) && actor.kind != Actor::Kind::supplier)
    value["organization"] = {{"name", row.text(7)}, {"phone", optional_json(row.optional_text(8))}};
  return value;
}

// The shown values are read afresh by id, while the allowed actions are judged from the `request`
// passed in. The two agree only if `request` matches what is stored now, so after a change it has
// to be loaded again first, as acting does.
Json detail_json(db::Connection& db, const Actor& actor, const Request& request) {
  auto row = db.query("SELECT " + row_columns + " FROM quote_requests r" + row_joins + " WHERE r.id = ?", request.id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  Json value = row_json(db, actor, row);
  value["delivery_city_id"] = row.text(9);
  value["needed_by"] = optional_json(row.optional_text(10));
  value["notes"] = optional_json(row.optional_text(11));
  // The link to a solution is shown to staff alone; other readers don't get the member at all.
  if (actor.kind == Actor::Kind::staff) value["solution_id"] = optional_json(row.optional_text(12));
  if (actor.kind == Actor::Kind::supplier) value["my_quote"] = my_quote(db, request.id, actor.user->id);
  const auto actions = allowed_actions(actor, request);
  value["actions"] = actions;
  return value;
}

// Takes the message by value, so filling in the number leaves the caller's text alone. Whatever
// link the message came with is replaced by the base followed by the request id; the base decides
// whether it opens the client's and supplier's page or the admin's.
void tell(db::Connection& db, const std::string& user_id, std::string_view link_base, const std::string& request_id,
          std::int64_t number, notifications::Message message) {
  const std::string n = "#" + std::to_string(number);
  // Replaces the first {n} in each body, 3 being the length of that mark; for number 1001 it
  // becomes #1001. Titles are not searched, so a {n} there would be shown as it stands.
  for (std::string* text : {&message.body_ar, &message.body_en})
    if (const auto at = text->find("{n}"); at != std::string::npos) text->replace(at, 3, n);
  message.link = std::string(link_base) + request_id;
  notifications::notify(db, user_id, message);
}

// ---- reading ----

auto request_list_sql(const Actor& actor, const std::string& status) {
  // The constant 1 lets each condition below start with AND, whichever of them apply. Staff get no
  // condition of their own and so list all requests.
  std::string where = " WHERE 1";
  // An organization doesn't list requests tied to a solution, even those in its own name. A
  // supplier lists just the requests that have a quote row for it, meaning those it was asked to
  // price.
  if (actor.kind == Actor::Kind::organization)
    where += " AND r.organization_id = p.me AND r.solution_id IS NULL";
  else if (actor.kind == Actor::Kind::supplier)
    where += " AND mq.id IS NOT NULL";
  if (!status.empty()) where += " AND r.status = p.status";
  // A one-row table names the two bound values, so the count and the page can both use p.me and
  // p.status, and both values stay bound even when the status condition is left out.
  const std::string with = "WITH p(me, status) AS (SELECT ?, ?) ";
  const std::string mine = " LEFT JOIN supplier_quotes mq ON mq.request_id = r.id AND mq.supplier_id = p.me";
  // Adds three columns after row_columns: 13 is the supplier's own quote status, 14 the number of
  // suppliers asked and 15 the number that priced. The last tests the total, not the status, so it
  // survives the award: with three asked and two priced it stays 2 after the statuses become
  // 'awarded' and 'not_awarded'.
  return http::list_sql(
      with + "SELECT count(*) FROM p, quote_requests r" + mine + where,
      with + "SELECT " + row_columns +
          ", mq.status, (SELECT count(*) FROM supplier_quotes q WHERE q.request_id = r.id), "
          "(SELECT count(*) FROM supplier_quotes q WHERE q.request_id = r.id AND q.total IS NOT NULL) "
          "FROM p, quote_requests r" +
          mine + row_joins + where + " ORDER BY r.number DESC",
      actor.user->id, status);
}

http::Reply list(http::Context& ctx) {
  const Actor actor = actor_of(ctx.user());
  const http::Paging paging = ctx.paging(20, 100);
  // An empty text here means no status filter, which is how request_list_sql reads it.
  const std::string status = http::query_choice(ctx, "status", rules::enums::quote_request_statuses);
  return http::paged_rows(ctx.db, paging, request_list_sql(actor, status), [&](db::Statement& row) {
    Json entry = row_json(ctx.db, actor, row);
    // How many others were asked is the staff's to know.
    if (actor.kind == Actor::Kind::staff) {
      entry["invited"] = row.integer(14);
      entry["quoted"] = row.integer(15);
    }
    // Column 13 can't be null for a supplier, since the list's condition keeps only rows where its
    // quote was found.
    if (actor.kind == Actor::Kind::supplier) entry["my_quote"] = {{"status", row.text(13)}};
    return entry;
  });
}

http::Reply detail(http::Context& ctx) {
  const Actor actor = actor_of(ctx.user());
  const Request request = seen_request(ctx, actor);
  return http::data(detail_json(ctx.db, actor, request));
}

// The route admits staff only, and that is what keeps competing prices from suppliers. Loading the
// request first makes an unknown id a 404 instead of an empty list.
http::Reply quotes(http::Context& ctx) {
  const Actor actor = actor_of(ctx.user());
  const Request request = seen_request(ctx, actor);
  return http::data(quotes_of(ctx.db, request.id));
}

// ---- create ----

http::Reply create(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::quote_request());
  const Actor actor = actor_of(ctx.user());
  const bool staff = actor.kind == Actor::Kind::staff;
  std::optional<std::string> organization_id = text_member(body, "organization_id");
  // Anyone but staff raises requests in their own name: leaving organization_id out or giving
  // their own id comes to the same, and another id is refused with 403.
  if (!staff) {
    if (organization_id && *organization_id != actor.user->id) throw http::Error(403, "FORBIDDEN");
    organization_id = actor.user->id;
  }
  // Opened before the organization is checked, so the check, the request, its items and the
  // messages belong to one transaction. A refusal thrown on the way skips the commit.
  db::Transaction transaction(ctx.db);
  // Staff may leave the organization out, and the request is then stored without a client.
  if (staff && organization_id && !users::is_active_organization(ctx.db, *organization_id))
    http::refuse_field("organization_id", "invalid_value");
  Json record = create_request(ctx.db, *actor.user, body, organization_id);
  transaction.commit();
  return http::data(std::move(record), 201);
}

// ---- actions ----

// Runs an action on the request of the path in one write transaction: read,
// seen and judged inside it, so the judgement still holds when written.
template <class Change>
http::Reply acting(http::Context& ctx, Action action, Change change) {
  db::Transaction transaction(ctx.db);
  const Actor actor = actor_of(ctx.user());
  const Request request = seen_request(ctx, actor);
  if (const auto refused = refusal(actor, request, action)) throw http::Error(refused->status, refused->code);
  // The change receives the request as it was before the action, so request.status inside it is
  // the old status, as the moves and the audit entries need.
  change(actor, request);
  // Loaded again because the change has altered statuses; the old copy would offer actions that
  // are no longer allowed. It can be dereferenced since none of the changes deletes the request.
  const auto after = find_request(ctx.db, actor, request.id);
  Json record = detail_json(ctx.db, actor, *after);
  transaction.commit();
  return http::data(std::move(record));
}

// Quote requests keep no status history.
constexpr platform::StatusTable statuses{"quote_requests", "QUOTE_STATE", std::nullopt};

http::Reply send(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::quote_send());
  return acting(ctx, Action::send, [&](const Actor& actor, const Request& request) {
    std::vector<std::string> invited;
    // One time for the whole call, so suppliers invited together have equal invited_at and
    // quotes_of orders them by quote id.
    const auto now = auth::unix_now();
    for (const Json& one : body.at("supplier_ids")) {
      const std::string supplier_id = one;
      if (!ctx.db
               .query("SELECT 1 FROM users WHERE id = ? AND role = 'supplier' AND status = 'active' "
                      "AND deleted_at IS NULL",
                      supplier_id)
               .step())
        http::refuse_field("supplier_ids", "invalid_value");
      // One already asked keeps its quote and is not asked again.
      ctx.db.run(
          "INSERT INTO supplier_quotes (id, request_id, supplier_id, status, invited_at) "
          "VALUES (?, ?, ?, 'invited', ?) ON CONFLICT (request_id, supplier_id) DO NOTHING",
          db::new_id(), request.id, supplier_id, now);
      // An insert that ran into an existing row changes nothing and counts 0. If B was asked
      // before and the body lists A, B, A, only the first A lands in `invited`, so A is told once
      // and B not again.
      if (ctx.db.changes() == 1) invited.push_back(supplier_id);
    }
    // A request that is already open can be sent to further suppliers; its status then stays as it
    // is.
    if (request.status == "submitted")
      platform::move_status(ctx.db, statuses, request.id, request.status, "open", actor.user->id);
    platform::audit(ctx.db, actor.user->id, "quote.send", subject_type, request.id,
                    {{"status", {request.status, "open"}}, {"invited", invited}});
    for (const auto& supplier_id : invited)
      tell(ctx.db, supplier_id, "/quotes/", request.id, request.number,
           {"طلب عرض سعر لكم", "A quote request for you", "نرجو تسعير طلب عرض السعر {n}.",
            "Please price quote request {n}.", ""});
  });
}

http::Reply quote(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::supplier_quote());
  return acting(ctx, Action::quote, [&](const Actor& actor, const Request& request) {
    // The quantities come from the stored items, never from the supplier's body, which supplies
    // only the item id and the unit price.
    std::map<std::string, std::int64_t> quantities;  // item id -> hundredths
    {
      auto rows = ctx.db.query("SELECT id, quantity FROM quote_items WHERE request_id = ?", request.id);
      while (rows.step()) quantities[rows.text(0)] = rows.integer(1);
    }
    const Json& lines = body.at("lines");
    std::map<std::string, std::string> fields;
    std::set<std::string> priced;
    std::int64_t total = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::string item_id = lines[n].at("item_id");
      const auto found = quantities.find(item_id);
      // Wrong lines are collected rather than refused at the first one, each under its index: a
      // bad third line is reported as lines.2.item_id.
      if (found == quantities.end()) {
        fields["lines." + std::to_string(n) + ".item_id"] = "invalid_value";
        continue;
      }
      // A set, so that pricing one item twice can't stand in for another. With items A and B, two
      // lines for A leave the size at 1 against 2, and the quote is refused.
      priced.insert(item_id);
      // Capped after each line at one above the limit. Both terms are at most max_total_cents + 1,
      // so the sum can't overflow however many lines there are, and a total once too big stays too
      // big. As an example, a price of 12.50 for 2.5 units is 1250 × 250 = 312500, which gives
      // 3125 cents.
      total = std::min(total + line_total(money::to_cents(lines[n].at("unit_price").get<double>()), found->second),
                       max_total_cents + 1);
    }
    // The checks on the whole quote run only when the single lines are in order, so a wrong item
    // id isn't reported a second time as a missing price. Nothing has been written up to this
    // point.
    if (fields.empty() && priced.size() != quantities.size()) fields["lines"] = "custom";
    if (fields.empty() && total > max_total_cents) fields["lines"] = "too_big";
    if (!fields.empty()) throw http::Error(422, "VALIDATION", fields);

    std::string quote_id;
    {
      auto row = ctx.db.query("SELECT id FROM supplier_quotes WHERE request_id = ? AND supplier_id = ?", request.id,
                              actor.user->id);
      row.step();
      quote_id = row.text(0);
    }
    const auto now = auth::unix_now();
    // The first quoted_at is kept when a supplier changes its price, so a revised quote holds its
    // place in the staff's list. The status condition lets a quote be given or revised, but not
    // once it has been awarded or turned down; no row changes then, and the answer is 409.
    ctx.db.run(
        "UPDATE supplier_quotes SET status = 'quoted', currency = ?, total = ?, note = ?, "
        "quoted_at = COALESCE(quoted_at, ?) WHERE id = ? AND status IN ('invited', 'quoted')",
        body.at("currency").get<std::string>(), total, text_member(body, "note"), now, quote_id);
    if (ctx.db.changes() != 1) throw http::Error(409, "QUOTE_STATE");
    // A revision replaces the lines as a whole. The new ones cover all items again, so there is
    // nothing to merge.
    ctx.db.run("DELETE FROM supplier_quote_lines WHERE quote_id = ?", quote_id);
    for (const Json& line : lines) {
      const std::string item_id = line.at("item_id");
      // Same conversion and same quantities as in the check above, so the stored line totals add
      // up to the stored total.
      const std::int64_t price = money::to_cents(line.at("unit_price").get<double>());
      ctx.db.run("INSERT INTO supplier_quote_lines (quote_id, item_id, unit_price, line_total) VALUES (?, ?, ?, ?)",
                 quote_id, item_id, price, line_total(price, quantities.at(item_id)));
    }
  });
}

// Tells every asked supplier how the request ended for it.
void tell_outcome(db::Connection& db, const Request& request, const std::optional<std::string>& winner_id) {
  // Gathered into a list first, so the query is finished before the first message goes out. No
  // status is tested: suppliers who were asked but never priced hear the outcome too.
  std::vector<std::pair<std::string, std::string>> asked;  // supplier, quote
  {
    auto rows = db.query("SELECT supplier_id, id FROM supplier_quotes WHERE request_id = ?", request.id);
    while (rows.step()) asked.emplace_back(rows.text(0), rows.text(1));
  }
  // winner_id is the id of a quote, not of a supplier, so it is compared with quote_id. None at
  // all means the request was closed without an award.
  for (const auto& [supplier_id, quote_id] : asked) {
    notifications::Message message;
    if (!winner_id)
      message = {"أُغلق طلب عرض السعر", "Quote request closed", "أُغلق طلب عرض السعر {n} دون ترسية.",
                 "Quote request {n} was closed without an award.", ""};
    else if (quote_id == *winner_id)
      message = {"فاز عرضك", "Your quote won", "رُسّي طلب عرض السعر {n} على عرضكم. سيتواصل معكم فريق دنفيلو.",
                 "Quote request {n} was awarded to your quote. The Dunvelo team will contact you.", ""};
    else
      message = {"لم يُختر عرضك", "Your quote was not chosen", "رُسّي طلب عرض السعر {n} على مورد آخر.",
                 "Quote request {n} was awarded to another supplier.", ""};
    tell(db, supplier_id, "/quotes/", request.id, request.number, message);
  }
}

http::Reply award(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::quote_award());
  const std::string quote_id = body.at("quote_id");
  return acting(ctx, Action::award, [&](const Actor& actor, const Request& request) {
    // The quote must belong to this very request and still stand as 'quoted'. An id from another
    // request, or of a supplier who hasn't priced, is refused as a field error before anything is
    // written.
    if (!ctx.db
             .query("SELECT 1 FROM supplier_quotes WHERE id = ? AND request_id = ? AND status = 'quoted'", quote_id,
                    request.id)
             .step())
      http::refuse_field("quote_id", "invalid_value");
    platform::move_status(ctx.db, statuses, request.id, request.status, "awarded", actor.user->id);
    // One statement settles all quotes of the request: the chosen one wins, and the rest become
    // 'not_awarded', including invitations that were never answered.
    ctx.db.run(
        "UPDATE supplier_quotes SET status = CASE WHEN id = ? THEN 'awarded' ELSE 'not_awarded' END "
        "WHERE request_id = ?",
        quote_id, request.id);
    platform::audit(ctx.db, actor.user->id, "quote.award", subject_type, request.id,
                    {{"status", {request.status, "awarded"}}, {"quote_id", quote_id}});
    tell_outcome(ctx.db, request, quote_id);
  });
}

http::Reply close(http::Context& ctx) {
  ctx.valid(rules::bodies::empty());
  return acting(ctx, Action::close, [&](const Actor& actor, const Request& request) {
    platform::move_status(ctx.db, statuses, request.id, request.status, "closed", actor.user->id);
    // Touches the status alone. Totals and lines stay, so staff can still compare what was offered
    // after the close.
    ctx.db.run("UPDATE supplier_quotes SET status = 'not_awarded' WHERE request_id = ?", request.id);
    platform::audit(ctx.db, actor.user->id, "quote.close", subject_type, request.id,
                    {{"status", {request.status, "closed"}}});
    tell_outcome(ctx.db, request, std::nullopt);
  });
}

}  // namespace

// Uses the list's own SQL, so the number follows the same visibility and status rules as the list
// itself.
std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& status) {
  return http::count_of(db, request_list_sql(actor_of(user), status));
}

// Opens no transaction, so the caller should hold one, as create does, to keep the request, its
// items and the messages together. It also trusts the caller on organization_id: whether the user
// may act for that organization is settled before the call.
Json create_request(db::Connection& db, const auth::User& user, const Json& body,
                    const std::optional<std::string>& organization_id, const std::optional<std::string>& solution_id) {
  const Actor actor = actor_of(user);
  const bool staff = actor.kind == Actor::Kind::staff;
  const auto needed_by = text_member(body, "needed_by");
  // Compared as text, which follows the calendar as long as both are zero-padded year-month-day
  // dates. Today itself is accepted; only earlier days are refused.
  if (needed_by && *needed_by < auth::khartoum_today()) http::refuse_field("needed_by", "past");
  const std::string city_id = body.at("delivery_city_id");
  if (!db.query("SELECT 1 FROM cities WHERE id = ? AND active = 1", city_id).step())
    http::refuse_field("delivery_city_id", "invalid_value");
  const std::int64_t number = db::next_number(db, "quote_requests", 1001);
  const std::string id = db::new_id();
  const auto now = auth::unix_now();
  db.run(
      "INSERT INTO quote_requests (id, number, status, organization_id, solution_id, delivery_city_id, needed_by, "
      "notes, created_by, created_at, updated_at) VALUES (?, ?, 'submitted', ?, ?, ?, ?, ?, ?, ?, ?)",
      id, number, organization_id, solution_id, city_id, needed_by, text_member(body, "notes"), user.id, now, now);
  // Positions count from 1 in the order of the body. items_of, lines_of and so the answers sort by
  // them.
  int position = 0;
  for (const Json& item : body.at("items"))
    db.run("INSERT INTO quote_items (id, request_id, position, name, quantity, unit) VALUES (?, ?, ?, ?, ?, ?)",
           db::new_id(), id, ++position, item.at("name").get<std::string>(),
           money::to_cents(item.at("quantity").get<double>()), item.at("unit").get<std::string>());
  // Whoever didn't raise the request is told about it: the client when staff did, the active staff
  // when the client did. Only a request raised by staff is written to the audit here.
  if (staff) {
    Json changes = {{"organization_id", optional_json(organization_id)}, {"items", body.at("items").size()}};
    if (solution_id) changes["solution_id"] = *solution_id;
    platform::audit(db, user.id, "quote.create", subject_type, id, changes);
    if (organization_id)
      tell(db, *organization_id, "/quotes/", id, number,
           {"طلب عرض سعر باسمك", "A quote request in your name", "أنشأ فريق دنفيلو طلب عرض السعر {n} لكم.",
            "The Dunvelo team raised quote request {n} for you.", ""});
  } else {
    for (const auto& staff_id : notifications::active_staff(db))
      tell(db, staff_id, "/admin/quotes/", id, number,
           {"طلب عرض سعر جديد", "A new quote request", "طلب عرض السعر {n} بانتظار إرساله إلى الموردين.",
            "Quote request {n} is waiting to be sent to suppliers.", ""});
  }
  // Built by hand instead of loaded, with the values just inserted. No supplier has been asked
  // yet, so my_quote_status and has_quoted keep their defaults.
  Request made;
  made.id = id;
  made.number = number;
  made.status = "submitted";
  made.organization_id = organization_id;
  made.solution_id = solution_id;
  return detail_json(db, actor, made);
}

void register_quote_routes(http::Router& router) {
  // Wide on purpose for the actions too: the route checks only the role, and acting then decides
  // by visibility and refusal whether this user may do this to this request. Raising a request is
  // closed to suppliers, and comparing quotes is for staff.
  const auto people = http::access::roles({"admin", "employee", "organization", "supplier"});
  router.get("/quote-requests", people, list);
  router.post("/quote-requests", http::access::roles({"admin", "employee", "organization"}), create);
  router.get("/quote-requests/{id}", people, detail);
  router.get("/quote-requests/{id}/quotes", http::access::staff, quotes);
  router.post("/quote-requests/{id}/send", people, send);
  router.post("/quote-requests/{id}/award", people, award);
  router.post("/quote-requests/{id}/close", people, close);
  router.put("/quote-requests/{id}/my-quote", people, quote);
}

}  // namespace dv::procurement

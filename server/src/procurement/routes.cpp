// Quote requests: raising them, sending them to suppliers, the suppliers'
// own quotes, the award and the close (server/docs/procurement.md).
#include "procurement/routes.hpp"

#include <map>
#include <set>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/store.hpp"
#include "http/error.hpp"
#include "http/listing.hpp"
#include "money/charges.hpp"
#include "platform/audit.hpp"
#include "platform/request_rate.hpp"
#include "platform/status_moves.hpp"
#include "platform/workflow.hpp"
#include "procurement/actions.hpp"
#include "procurement/catalog_routes.hpp"
#include "procurement/notices.hpp"
#include "procurement/quote_lines.hpp"
#include "procurement/records.hpp"
#include "procurement/requests.hpp"
#include "procurement/suppliers.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "users/clients.hpp"

namespace dv::procurement {
namespace {

using http::Json;

// ---- reading ----

http::Reply list(http::Context& ctx) {
  const Actor actor = actor_of(ctx.user());
  const http::Paging paging = ctx.paging(20, 100);
  const std::string status = http::query_choice(ctx, "status", rules::enums::quote_request_statuses);
  // The actor decides which rows the SQL covers. count_listed builds its count from the same SQL,
  // so a change to the filter reaches both.
  return http::paged_rows(ctx.db, paging, request_list_sql(actor, status),
                          [&](db::Statement& row) { return list_entry_json(ctx.db, actor, row); });
}

http::Reply detail(http::Context& ctx) {
  const Actor actor = QuoteFlow::actor_of(ctx);
  const Request request = platform::seen<QuoteFlow>(ctx, actor);
  return http::data(detail_json(ctx.db, actor, request));
}

http::Reply quotes(http::Context& ctx) {
  const Actor actor = QuoteFlow::actor_of(ctx);
  // The request goes through the workflow's visibility step before its quotes are read, on top of
  // the staff-only route.
  const Request request = platform::seen<QuoteFlow>(ctx, actor);
  return http::data(quotes_of(ctx.db, request.id));
}

// ---- create ----

http::Reply create(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::quote_request());
  const Actor actor = actor_of(ctx.user());
  const bool staff = actor.kind == Actor::Kind::staff;
  std::optional<std::string> organization_id = http::text_member(body, "organization_id");
  if (!staff) {
    // A client may leave the organization out or name itself; naming another is refused, not
    // silently replaced. After this check the id is the client's own in both cases.
    if (organization_id && *organization_id != actor.user->id) throw http::Error(403, "FORBIDDEN");
    organization_id = actor.user->id;
  }
  // The checks and the writes share one transaction, and commit is the last step before the
  // answer, so a refusal on the way never reaches it.
  db::Transaction transaction(ctx.db);
  if (staff && organization_id && !users::is_active_organization(ctx.db, *organization_id))
    http::refuse_field("organization_id", "invalid_value");
  // Staff are exempt from this limit, as they raise requests on behalf of many clients.
  if (!staff) platform::limit_client_requests(ctx, "quote_requests");
  // No solution id is passed, so a request raised through this endpoint never prices a solution.
  Json record = create_request(ctx.db, *actor.user, body, organization_id);
  transaction.commit();
  return http::data(std::move(record), 201);
}

// ---- actions ----

// Quote requests keep no status history.
constexpr platform::StatusTable statuses{"quote_requests", "QUOTE_STATE", std::nullopt};

http::Reply send(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::quote_send());
  // The callback gets the request as it was loaded. Its status stays the old one after
  // move_status, which is what lets the audit below record the old and the new value.
  return platform::act<QuoteFlow>(ctx, Action::send, [&](const Actor& actor, const Request& request) {
    std::vector<std::string> invited;
    const auto now = auth::unix_now();
    for (const Json& one : body.at("supplier_ids")) {
      const std::string supplier_id = one;
      // The supplier is checked again on the server for role, status and deletion; a single unfit
      // id refuses the call instead of being skipped.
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
      // The count of changed rows is 1 for a fresh invitation and 0 when the conflict clause
      // skipped it. Sending to A and B when A was asked before leaves only B in the list, and an
      // id repeated in the body is listed once.
      if (ctx.db.changes() == 1) invited.push_back(supplier_id);
    }
    // A request that is already open can be sent to further suppliers; its status then stays put
    // and the audit entry shows open twice.
    if (request.status == "submitted")
      platform::move_status(ctx.db, statuses, request.id, request.status, "open", actor.user->id);
    platform::audit(ctx.db, actor.user->id, "quote.send", subject_type, request.id,
                    {{"status", {request.status, "open"}}, {"invited", invited}});
    // Suppliers who were asked earlier are not in this list.
    tell_invited(ctx.db, request, invited);
  });
}

http::Reply quote(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::supplier_quote());
  // A supplier's answer replaces the whole earlier one. The lines are first checked and added up
  // in full, and the writes start after that, so a bad line is reported before the stored quote is
  // touched.
  return platform::act<QuoteFlow>(ctx, Action::quote, [&](const Actor& actor, const Request& request) {
    std::map<std::string, std::int64_t> quantities;  // item id -> hundredths
    {
      // The quantities come from the stored request, never from the supplier's body. The inner
      // block ends the read before the writes below.
      auto rows = ctx.db.query("SELECT id, quantity FROM quote_items WHERE request_id = ?", request.id);
      while (rows.step()) quantities[rows.text(0)] = rows.integer(1);
    }
    const Json& lines = body.at("lines");
    std::map<std::string, std::string> fields;
    std::set<std::string> priced;
    std::int64_t total = 0;
    // Errors are keyed by the line's index from zero, so an unknown item in the third line is
    // reported as lines.2.item_id. The loop goes on after one, to report the bad lines together.
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::string item_id = lines[n].at("item_id");
      const auto found = quantities.find(item_id);
      if (found == quantities.end()) {
        fields["lines." + std::to_string(n) + ".item_id"] = "invalid_value";
        continue;
      }
      priced.insert(item_id);
      // The running total is held at one cent above the limit. That keeps a long list of large
      // lines from overflowing the integer, while a total over the limit can still be told from
      // one exactly on it.
      total = std::min(total + line_total(money::to_cents(lines[n].at("unit_price").get<double>()), found->second),
                       max_total_cents + 1);
    }
    // The set holds only ids that belong to the request, so equal sizes mean no item was left
    // without a price. With three items and prices for two of them, 2 against 3 gives the error.
    // Unknown ids are reported first, on their own.
    if (fields.empty() && priced.size() != quantities.size()) fields["lines"] = "custom";
    if (fields.empty() && total > max_total_cents) fields["lines"] = "too_big";
    if (!fields.empty()) throw http::Error(422, "VALIDATION", fields);

    std::string quote_id;
    {
      // The quote is found through the signed-in supplier, so the body cannot point at another's.
      // The unique key on request and supplier allows one row at most.
      auto row = ctx.db.query("SELECT id FROM supplier_quotes WHERE request_id = ? AND supplier_id = ?", request.id,
                              actor.user->id);
      row.step();
      quote_id = row.text(0);
    }
    const auto now = auth::unix_now();
    // COALESCE keeps the time of the first answer: a supplier who corrects a price keeps its place
    // in the order received. The status condition leaves a quote that has been decided untouched.
    ctx.db.run(
        "UPDATE supplier_quotes SET status = 'quoted', currency = ?, total = ?, note = ?, "
        "quoted_at = COALESCE(quoted_at, ?) WHERE id = ? AND status IN ('invited', 'quoted')",
        body.at("currency").get<std::string>(), total, http::text_member(body, "note"), now, quote_id);
    // No changed row means the quote was no longer invited or quoted, so the call ends here,
    // before its lines are deleted.
    if (ctx.db.changes() != 1) throw http::Error(409, "QUOTE_STATE");
    // The old lines must go first, because quote and item together form the primary key and a
    // second answer would collide with the first.
    ctx.db.run("DELETE FROM supplier_quote_lines WHERE quote_id = ?", quote_id);
    for (const Json& line : lines) {
      const std::string item_id = line.at("item_id");
      // Price and line total are worked out with the same functions as in the checking pass, so
      // the stored lines agree with the stored total. The quantity lookup cannot miss, as unknown
      // items were refused above.
      const std::int64_t price = money::to_cents(line.at("unit_price").get<double>());
      ctx.db.run("INSERT INTO supplier_quote_lines (quote_id, item_id, unit_price, line_total) VALUES (?, ?, ?, ?)",
                 quote_id, item_id, price, line_total(price, quantities.at(item_id)));
    }
  });
}

http::Reply award(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::quote_award());
  const std::string quote_id = body.at("quote_id");
  return platform::act<QuoteFlow>(ctx, Action::award, [&](const Actor& actor, const Request& request) {
    // The quote must belong to this request and carry a price: a supplier who was invited but has
    // not answered cannot win.
    if (!ctx.db
             .query("SELECT 1 FROM supplier_quotes WHERE id = ? AND request_id = ? AND status = 'quoted'", quote_id,
                    request.id)
             .step())
      http::refuse_field("quote_id", "invalid_value");
    platform::move_status(ctx.db, statuses, request.id, request.status, "awarded", actor.user->id);
    // One statement settles the whole request. With quotes A, B and C and B chosen, B becomes
    // awarded and the others not_awarded, including those still only invited.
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
  return platform::act<QuoteFlow>(ctx, Action::close, [&](const Actor& actor, const Request& request) {
    platform::move_status(ctx.db, statuses, request.id, request.status, "closed", actor.user->id);
    // Closing decides the quotes as well, so none stays invited or quoted. The award handler's
    // quote update, by contrast, spares one winner.
    ctx.db.run("UPDATE supplier_quotes SET status = 'not_awarded' WHERE request_id = ?", request.id);
    platform::audit(ctx.db, actor.user->id, "quote.close", subject_type, request.id,
                    {{"status", {request.status, "closed"}}});
    tell_outcome(ctx.db, request, std::nullopt);
  });
}

}  // namespace

std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& status) {
  return http::count_of(db, request_list_sql(actor_of(user), status));
}

void register_routes(http::Router& router) {
  // These roles are just the outer gate. Which of them may send, award, close or quote on a given
  // request is left to QuoteFlow, through the action each handler names.
  const auto people = http::access::roles({"admin", "employee", "organization", "supplier"});
  router.get("/quote-requests", people, list);
  router.post("/quote-requests", http::access::roles({"admin", "employee", "organization"}), create);
  router.get("/quote-requests/{id}", people, detail);
  router.get("/quote-requests/{id}/quotes", http::access::staff, quotes);
  router.post("/quote-requests/{id}/send", people, send);
  router.post("/quote-requests/{id}/award", people, award);
  router.post("/quote-requests/{id}/close", people, close);
  router.put("/quote-requests/{id}/my-quote", people, quote);
  register_catalog_routes(router);
  // The directory and the catalogues are public: a picture in use is anyone's to see.
  files::let_see(product_image_purpose, [](db::Connection& db, const auth::User&, const files::StoredFile& file) {
    // The viewer is ignored on purpose; what counts is whether a product points at the file. An
    // upload that no product uses gets false from this rule.
    return db.query("SELECT 1 FROM products WHERE image_file_id = ?", file.id).step();
  });
  files::let_see(supplier_photo_purpose, [](db::Connection& db, const auth::User&, const files::StoredFile& file) {
    return db.query("SELECT 1 FROM supplier_profiles WHERE photo_file_id = ?", file.id).step();
  });
}

}  // namespace dv::procurement

// Quote requests as stored and as answers show them
// (server/docs/procurement.md).
#include "procurement/records.hpp"

#include "money/charges.hpp"

namespace dv::procurement {
namespace {

using http::Json;

// Loads quote requests and their quotes from the database and shapes them as JSON for the reader
// at hand. find_request gives the state the rules judge, detail_json and list_entry_json build on
// the shared row_json, and quotes_of and my_quote build on quote_json. The functions read columns
// by position, so row_columns, quote_columns and the columns appended to them must stay in step
// with the code that reads them. Nothing here writes, and visibility of a single request is left
// to the caller.
Json items_of(db::Connection& db, const std::string& request_id) {
  auto rows =
      db.query("SELECT id, name, quantity, unit FROM quote_items WHERE request_id = ? ORDER BY position", request_id);
  Json items = Json::array();
  while (rows.step())
    items.push_back({{"id", rows.text(0)},
                     {"name", rows.text(1)},
                     {"quantity", money::amount_json(rows.integer(2))},
                     {"unit", rows.text(3)}});
  return items;
}

// Sorted by the item's position, which is all the join is for, so lines follow the request's item
// order. No lines give an empty array, not null.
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

// One supplier quote: its own part; the staff's view adds the supplier.
const std::string quote_columns = "q.id, q.status, q.total, q.currency, q.note";
// Needs quote_columns as the row's first five columns. The total stays null until a price is
// given, and lines_of runs a query of its own for each quote.
Json quote_json(db::Connection& db, db::Statement& row) {
  const std::string id = row.text(0);
  return {{"id", id},
          {"status", row.text(1)},
          {"total", row.is_null(2) ? Json(nullptr) : money::amount_json(row.integer(2))},
          {"currency", row.text(3)},
          {"lines", lines_of(db, id)},
          {"note", optional_json(row.optional_text(4))}};
}

// Null when the supplier has no quote row for this request.
Json my_quote(db::Connection& db, const std::string& request_id, const std::string& supplier_id) {
  auto row =
      db.query("SELECT " + quote_columns + " FROM supplier_quotes q WHERE q.request_id = ? AND q.supplier_id = ?",
               request_id, supplier_id);
  return row.step() ? quote_json(db, row) : Json(nullptr);
}

// Thirteen columns, 0 to 12: row_json takes the first nine, detail_json the rest, and the list
// continues at 13. Inserting one means renumbering all three.
const std::string row_columns =
    "r.id, r.number, r.status, strftime('%Y-%m-%dT%H:%M:%SZ', r.created_at, 'unixepoch'), c.name_ar, c.name_en, "
    "r.organization_id, COALESCE(NULLIF(o.organization_name, ''), o.name), o.phone, r.delivery_city_id, "
    "r.needed_by, r.notes, r.solution_id";
// The organization may be null, hence the left join; a plain join would drop requests raised
// without a client.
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
  // The member is absent, not null, when there is no client or the reader is a supplier.
  if (!row.is_null(6) && actor.kind != Actor::Kind::supplier)
    value["organization"] = {{"name", row.text(7)}, {"phone", optional_json(row.optional_text(8))}};
  return value;
}

}  // namespace

Json optional_json(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

std::optional<Request> find_request(db::Connection& db, const Actor& actor, const std::string& id) {
  // At most one quote row matches the bound supplier, so one step reads the whole answer. Without
  // a match the request is still found, with my_quote_status empty.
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
  // True only while some quote has the status 'quoted'; an awarded or refused quote doesn't count.
  request.has_quoted = row.integer(6) != 0;
  return request;
}

// Values come from the database, but the actions are judged from `request`. Pass one loaded after
// the last change, or the actions will describe the earlier state.
Json detail_json(db::Connection& db, const Actor& actor, const Request& request) {
  auto row = db.query("SELECT " + row_columns + " FROM quote_requests r" + row_joins + " WHERE r.id = ?", request.id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  Json value = row_json(db, actor, row);
  value["delivery_city_id"] = row.text(9);
  value["needed_by"] = optional_json(row.optional_text(10));
  value["notes"] = optional_json(row.optional_text(11));
  if (actor.kind == Actor::Kind::staff) value["solution_id"] = optional_json(row.optional_text(12));
  if (actor.kind == Actor::Kind::supplier) value["my_quote"] = my_quote(db, request.id, actor.user->id);
  const auto actions = allowed_actions(actor, request);
  value["actions"] = actions;
  return value;
}

// Holds all suppliers' prices and phones and checks no access itself. Column 5 onward is the
// supplier, right after quote_columns.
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
    quote["supplier"] = {{"id", rows.text(5)},
                         {"name", rows.text(6)},
                         {"city_ar", optional_json(rows.optional_text(7))},
                         {"city_en", optional_json(rows.optional_text(8))},
                         {"phone", optional_json(rows.optional_text(9))}};
    quotes.push_back(std::move(quote));
  }
  return quotes;
}

http::ListSql<std::string, std::string> request_list_sql(const Actor& actor, const std::string& status) {
  // Values bound in the conditions themselves: joined in from a one-row
  // `WITH p` they kept the order's index unused, every row sorted for a
  // page. A filter left out still names its parameter, so that LIMIT and
  // OFFSET, added last, keep their numbers.
  std::string where = " WHERE 1";
  // Staff match neither branch and see all requests. Organizations don't see those tied to a
  // solution, and suppliers see only those they were asked to price.
  if (actor.kind == Actor::Kind::organization)
    where += " AND r.organization_id = ?1 AND r.solution_id IS NULL";
  else if (actor.kind == Actor::Kind::supplier)
    where += " AND mq.id IS NOT NULL";
  where += status.empty() ? " AND ?2 IS NOT NULL" : " AND r.status = ?2";
  // This join names ?1 for all kinds of actor, so only ?2 needs a filler condition when its filter
  // is left out. SQLite numbers a plain ? one past the highest so far, so parameters added after
  // these begin at 3.
  const std::string mine = " LEFT JOIN supplier_quotes mq ON mq.request_id = r.id AND mq.supplier_id = ?1";
  // The count leaves out row_joins, as the conditions use only r and mq. Priced quotes are counted
  // by their total, which stays when the status changes to awarded or not awarded.
  return http::list_sql(
      "SELECT count(*) FROM quote_requests r" + mine + where,
      "SELECT " + row_columns +
          ", mq.status, (SELECT count(*) FROM supplier_quotes q WHERE q.request_id = r.id), "
          "(SELECT count(*) FROM supplier_quotes q WHERE q.request_id = r.id AND q.total IS NOT NULL) "
          "FROM quote_requests r" +
          mine + row_joins + where + " ORDER BY r.number DESC",
      actor.user->id, status);
}

// Reads a row of request_list_sql's page query: the shared columns through row_json, then 13 for
// the supplier's own status and 14 and 15 for the staff's counts.
Json list_entry_json(db::Connection& db, const Actor& actor, db::Statement& row) {
  Json entry = row_json(db, actor, row);
  // How many others were asked is the staff's to know.
  if (actor.kind == Actor::Kind::staff) {
    entry["invited"] = row.integer(14);
    entry["quoted"] = row.integer(15);
  }
  if (actor.kind == Actor::Kind::supplier) entry["my_quote"] = {{"status", row.text(13)}};
  return entry;
}

}  // namespace dv::procurement

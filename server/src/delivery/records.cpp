#include "delivery/records.hpp"

#include <charconv>
#include <cmath>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "delivery/notices.hpp"
#include "delivery/pricing.hpp"
#include "http/error.hpp"
#include "money/charges.hpp"
#include "platform/audit.hpp"
#include "rules/text.hpp"
#include "users/search.hpp"

namespace dv::delivery {
namespace {

using Json = nlohmann::json;

Json optional_text(const db::Statement& row, int column) {
  return row.is_null(column) ? Json(nullptr) : Json(row.text(column));
}

Json point(const db::Statement& row, int first) {
  Json value = {{"lat", row.real(first + 1)}, {"lng", row.real(first + 2)}};
  value["address"] = row.is_null(first) ? "" : row.text(first);
  return value;
}

std::int64_t number_in(std::string_view q) {
  if (!q.empty() && q.front() == '#') q.remove_prefix(1);
  std::int64_t number = -1;
  auto [end, error] = std::from_chars(q.data(), q.data() + q.size(), number);
  return error == std::errc() && end == q.data() + q.size() ? number : -1;
}

}  // namespace

const char* const row_columns =
    "o.id, o.number, o.status, o.fee, o.driver_net, "
    "o.pickup_address, o.pickup_lat, o.pickup_lng, o.dropoff_address, o.dropoff_lat, o.dropoff_lng, "
    "COALESCE(NULLIF(org.organization_name, ''), org.name), o.category, o.weight_kg, "
    "strftime('%Y-%m-%dT%H:%M:%SZ', o.created_at, 'unixepoch'), o.driver_report, o.organization_id, o.driver_id";

std::optional<Order> find_order(db::Connection& db, const std::string& id) {
  auto row = db.query(
      "SELECT id, number, status, organization_id, driver_id, category, fee FROM delivery_orders "
      "WHERE id = ? AND deleted_at IS NULL",
      id);
  if (!row.step()) return std::nullopt;
  Order order;
  order.id = row.text(0);
  order.number = row.integer(1);
  order.status = row.text(2);
  order.organization_id = row.text(3);
  order.driver_id = row.optional_text(4);
  order.category = row.text(5);
  if (!row.is_null(6)) order.fee = row.integer(6);
  return order;
}

Json audited_fields(db::Connection& db, const std::string& id) {
  auto row = db.query(
      "SELECT status, driver_id, driver_report, proof_file_id, driver_net FROM delivery_orders WHERE id = ?", id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  const auto text_or_null = [&](int column) { return row.is_null(column) ? Json(nullptr) : Json(row.text(column)); };
  return {{"status", row.text(0)},
          {"driver_id", text_or_null(1)},
          {"driver_report", text_or_null(2)},
          {"proof_file_id", text_or_null(3)},
          {"driver_net", row.is_null(4) ? Json(nullptr) : money::amount_json(row.integer(4))}};
}

std::int64_t net_of(std::int64_t fee_cents, double commission_percent) {
  return fee_cents - money::commission_cents(fee_cents, commission_percent);
}

std::string open_charge(db::Connection& db, const std::string& order_id, std::int64_t number,
                        const std::string& payer_id, std::int64_t fee_cents) {
  money::NewCharge charge;
  charge.kind = money::delivery;
  charge.subject_id = order_id;
  charge.subject_number = std::to_string(number);
  charge.payer_id = payer_id;
  charge.amount_cents = fee_cents;
  return money::create_charge(db, charge);
}

std::int64_t record_earning(db::Connection& db, const std::string& order_id, std::int64_t number,
                            const std::string& driver_id, std::int64_t fee_cents) {
  money::NewEarning earning;
  earning.payee_id = driver_id;
  earning.source = money::delivery;
  earning.subject_id = order_id;
  earning.subject_number = std::to_string(number);
  earning.gross_cents = fee_cents;
  earning.commission_percent = money::commission_percent(db, money::delivery);
  money::add_earning(db, earning);
  return net_of(fee_cents, earning.commission_percent);
}

Json row_json(const db::Statement& row, const Actor& actor, double commission_percent) {
  const bool staff = actor.kind == Actor::Kind::staff;
  Json value = {{"id", row.text(0)},         {"number", row.integer(1)},  {"status", row.text(2)},
                {"pickup", point(row, 5)},   {"dropoff", point(row, 8)},  {"category", row.text(12)},
                {"weight_kg", row.real(13)}, {"created_at", row.text(14)}};
  const bool has_fee = !row.is_null(3);
  if (actor.kind == Actor::Kind::driver) {
    // Drivers see what they earn, never what the client pays.
    if (!row.is_null(4))
      value["earns"] = money::amount_json(row.integer(4));
    else
      value["earns"] = has_fee ? money::amount_json(net_of(row.integer(3), commission_percent)) : Json(nullptr);
  } else {
    value["fee"] = has_fee ? money::amount_json(row.integer(3)) : Json(nullptr);
  }
  if (staff) {
    value["organization"] = {{"name", row.text(11)}};
    value["driver_report"] = optional_text(row, 15);
  }
  return value;
}

Json detail_json(db::Connection& db, const Actor& actor, const std::string& id) {
  auto row = db.query(std::string("SELECT ") + row_columns +
                          ", o.quantity, o.content, o.distance_km, o.recipient_name, o.recipient_phone, o.notes, "
                          "o.proof_file_id, org.phone, d.name, d.phone "
                          "FROM delivery_orders o JOIN users org ON org.id = o.organization_id "
                          "LEFT JOIN users d ON d.id = o.driver_id WHERE o.id = ? AND o.deleted_at IS NULL",
                      id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  OrderState state{row.text(2), row.text(16), row.optional_text(17), row.text(12)};

  const double commission = actor.kind == Actor::Kind::driver ? money::commission_percent(db, money::delivery) : 0.0;
  Json value = row_json(row, actor, commission);
  constexpr int extra = 18;
  value["quantity"] = row.integer(extra);
  value["content"] = row.text(extra + 1);
  value["distance_km"] = row.real(extra + 2);
  value["recipient_name"] = row.text(extra + 3);
  value["recipient_phone"] = row.text(extra + 4);
  value["notes"] = row.is_null(extra + 5) ? "" : row.text(extra + 5);
  if (!row.is_null(extra + 6)) value["proof_file_id"] = row.text(extra + 6);
  // A driver learns whose goods they are once they carry them.
  const bool own_driver = actor.kind == Actor::Kind::driver && state.driver_id == actor.user->id;
  if (actor.kind != Actor::Kind::driver || own_driver)
    value["organization"] = {{"name", row.text(11)}, {"phone", optional_text(row, extra + 7)}};
  if (state.driver_id)
    value["driver"] = {{"name", row.is_null(extra + 8) ? "" : row.text(extra + 8)},
                       {"phone", optional_text(row, extra + 9)}};
  value["actions"] = allowed_actions(actor, state);
  const std::string order_id = row.text(0);

  if (actor.kind != Actor::Kind::driver) {
    Json charge = money::charge_of(db, money::delivery, order_id, *actor.user);
    if (!charge.is_null()) value["charge"] = std::move(charge);
  }

  value["history"] = platform::history_entries(db, history_table, order_id);
  return value;
}

namespace {

// The bound values of a list's queries, by number: ?1 the viewer, ?2 a
// driver's category, ?3 the status, ?4 the LIKE pattern, ?5 the number,
// ?6 the phone and ?7 the full-text phrase searched for; a query names only
// those it needs.
constexpr int list_args = 7;

// What one list asks, beyond its viewer: the conditions in force only, so
// each query finds the index in its filter and order.
struct Conditions {
  std::string orders;   // on delivery_orders o
  std::string tallies;  // the same on delivery_order_tallies t
};

Conditions filter_conditions(const Actor& actor, const ListFilter& filter) {
  Conditions c;
  if (!filter.status.empty()) {
    c.orders += " AND o.status = ?3";
    c.tallies += " AND t.status = ?3";
  }
  if (actor.kind == Actor::Kind::staff && filter.reports) {
    c.orders += " AND o.driver_report <> ''";
    c.tallies += " AND t.reported";
  }
  if (filter.unclaimed) {
    c.orders += " AND o.status = 'available' AND o.driver_id IS NULL";
    c.tallies += " AND t.status = 'available' AND NOT t.has_driver";
  }
  return c;
}

// A search: the number itself, a phone in its normalised form, or the text
// anywhere in the recipient's name or phone or the client's or driver's
// name, organisation name or phone. Each order found is checked by this.
const char* const search_condition =
    " AND (o.number = ?5 OR o.recipient_phone = ?6 OR org.phone = ?6 OR d.phone = ?6 "
    "OR o.recipient_name LIKE ?4 ESCAPE '\\' OR o.recipient_phone LIKE ?4 ESCAPE '\\' "
    "OR org.name LIKE ?4 ESCAPE '\\' OR org.organization_name LIKE ?4 ESCAPE '\\' "
    "OR org.phone LIKE ?4 ESCAPE '\\' OR d.name LIKE ?4 ESCAPE '\\' OR d.phone LIKE ?4 ESCAPE '\\')";

// The orders a search may find, each part through its own index: the number,
// the recipient's phone, the recipient's text in the trigram index, and the
// orders of the clients and drivers it finds among the users. The trigram
// index needs three characters; a shorter text is looked for in every order.
std::string search_candidates() {
  const std::string people =
      "SELECT id FROM users WHERE phone = ?6 OR name LIKE ?4 ESCAPE '\\' OR organization_name LIKE ?4 ESCAPE '\\' "
      "OR phone LIKE ?4 ESCAPE '\\'";
  return " AND o.rowid IN (SELECT rowid FROM delivery_orders WHERE number = ?5 "
         "UNION ALL SELECT rowid FROM delivery_orders WHERE recipient_phone = ?6 "
         "UNION ALL SELECT rowid FROM delivery_order_search WHERE delivery_order_search MATCH ?7 "
         "UNION ALL SELECT rowid FROM delivery_orders WHERE deleted_at IS NULL AND organization_id IN (" +
         people + ") UNION ALL SELECT rowid FROM delivery_orders WHERE deleted_at IS NULL AND driver_id IN (" + people +
         "))";
}

std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// The text as one FTS5 phrase: its trigrams in a row, found anywhere.
std::string phrase_of(std::string_view text) {
  std::string phrase = "\"";
  for (char c : text) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
  return phrase + "\"";
}

// The keys (rowid k, number) of the viewer's listed orders, one SELECT per
// part of what they see, each walking its own index in number order.
std::vector<std::string> key_selects(const Actor& actor, const ListFilter& filter, std::string_view q) {
  const bool search = !q.empty();
  const std::string from = search ? " FROM delivery_orders o JOIN users org ON org.id = o.organization_id "
                                    "LEFT JOIN users d ON d.id = o.driver_id WHERE o.deleted_at IS NULL"
                                  : " FROM delivery_orders o WHERE o.deleted_at IS NULL";
  const std::string rest = filter_conditions(actor, filter).orders +
                           (characters(q) >= 3 ? search_candidates() : std::string()) +
                           (search ? search_condition : "");
  const std::string keys = "SELECT o.rowid AS k, o.number AS number" + from;
  switch (actor.kind) {
    case Actor::Kind::organization: return {keys + " AND o.organization_id = ?1" + rest};
    case Actor::Kind::driver:
      // A driver's own orders and the open ones of their category never overlap.
      return {keys + " AND o.driver_id = ?1" + rest,
              keys + " AND o.status = 'available' AND o.driver_id IS NULL AND o.category = ?2" + rest};
    default: return {keys + rest};
  }
}

std::string joined(const std::vector<std::string>& selects, const char* between) {
  std::string sql;
  for (const auto& select : selects) sql += (sql.empty() ? "" : between) + select;
  return sql;
}

}  // namespace

ListSql list_sql(const Actor& actor, const ListFilter& filter) {
  const std::string q(rules::text::trim(filter.q));
  const auto selects = key_selects(actor, filter, q);
  // The page is taken from the keys alone, so a deep page walks an index
  // and joins only the rows it shows.
  ListSql sql;
  sql.holds_page = true;
  const auto rows_sql = [&](const char* order) {
    return std::string("SELECT ") + row_columns + " FROM (" + joined(selects, " UNION ALL ") + " ORDER BY number " +
           order + http::page_clause(list_args) +
           ") page JOIN delivery_orders o ON o.rowid = page.k JOIN users org ON org.id = o.organization_id "
           "ORDER BY o.number DESC";
  };
  sql.rows_sql = rows_sql("DESC");
  sql.rows_from_end_sql = rows_sql("ASC");
  if (!q.empty()) {
    sql.count_sql = "SELECT count(*) FROM (" + joined(selects, " UNION ALL ") + ")";
  } else {
    // Without a search the totals come from the kept tallies.
    const Conditions c = filter_conditions(actor, filter);
    const std::string tallies = "SELECT COALESCE(sum(t.n), 0) FROM delivery_order_tallies t WHERE 1" + c.tallies;
    switch (actor.kind) {
      case Actor::Kind::organization: sql.count_sql = tallies + " AND t.organization_id = ?1"; break;
      case Actor::Kind::driver:
        // A driver's own orders are never unclaimed.
        sql.count_sql = "SELECT " +
                        (filter.unclaimed ? std::string("0")
                                          : std::string("(SELECT COALESCE(sum(t.n), 0) FROM delivery_driver_tallies t "
                                                        "WHERE t.driver_id = ?1") +
                                                (filter.status.empty() ? "" : " AND t.status = ?3") + ")") +
                        " + (" + tallies + " AND t.status = 'available' AND NOT t.has_driver AND t.category = ?2)";
        break;
      default: sql.count_sql = tallies;
    }
  }
  sql.args = {actor.user->id, actor.category.value_or(""), filter.status, users::like_pattern(q),
              number_in(q),   users::phone_to_match(q),    phrase_of(q)};
  return sql;
}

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
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, number, organization_id, status, body.at("category").get<std::string>(), body.at("weight_kg").get<double>(),
      body.at("content").get<std::string>(), body.at("quantity").get<std::int64_t>(), pickup.at("lat").get<double>(),
      pickup.at("lng").get<double>(), http::text_member(pickup, "address"), dropoff.at("lat").get<double>(),
      dropoff.at("lng").get<double>(), http::text_member(dropoff, "address"),
      body.at("recipient_name").get<std::string>(), body.at("recipient_phone").get<std::string>(),
      http::text_member(body, "notes"), price.distance_km, fee, solution_id, user.id, auth::unix_now());
  platform::add_history(db, history_table, id, status, std::nullopt, user.id);
  if (fee.value_or(0) > 0) open_charge(db, id, number, organization_id, *fee);
  const Json fee_json = fee ? money::amount_json(*fee) : Json(nullptr);
  if (auth::is_staff(user)) {
    Json changes = {{"organization_id", organization_id}, {"fee", fee_json}};
    if (solution_id) changes["solution_id"] = *solution_id;
    platform::audit(db, user.id, "order.create", subject_type, id, changes);
    notices::created_for(db, organization_id, id, number);
  }
  return {{"id", id}, {"number", number}, {"status", status}, {"fee", fee_json}, {"distance_km", price.distance_km}};
}

std::int64_t count_listed(db::Connection& db, const auth::User& user, const ListFilter& filter) {
  return http::count_of(db, list_sql(actor_of(db, user), filter));
}

}  // namespace dv::delivery

/*
 * Builds the staff reports as tables from the database. report picks one of four builders by name:
 * requests counts rows in the services' own tables, revenue and commission add up sums kept by
 * day, and owed asks the money code for current balances. Money stays in whole cents until the
 * last step, when amount_text turns it into text. Rows are JSON objects keyed by column name,
 * which the JSON answer and the CSV writer both read.
 */
#include "reports/tables.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "money/charges.hpp"
#include "rentals/interval.hpp"

namespace dv::reports {
namespace {

using Json = nlohmann::json;

// Each service's table of requests. Deliveries and quotes made inside an
// end-to-end solution are parts of that one request and count as the solution.
struct Service {
  // The value of the service column, and the key the CSV writer finds the status labels by.
  const char* name;
  // Joined into the SQL text, because a table name cannot be a bound parameter.
  const char* table;
  // A condition that must hold for a row to count; "1" is true for every row and keeps the WHERE
  // clause valid.
  const char* own_filter;
};
// The order here is the order of services in the requests report.
constexpr std::array<Service, 5> services{{
    {"delivery", "delivery_orders", "solution_id IS NULL AND deleted_at IS NULL"},
    {"rental", "rentals", "1"},
    {"fleet", "fleet_requests", "1"},
    {"quote", "quote_requests", "solution_id IS NULL"},
    {"solution", "solutions", "1"},
}};

Table requests(db::Connection& db, const Span& span) {
  Table table{{"service", "status", "count"}};
  for (const auto& service : services) {
    // One query for each service. A status with no requests in the span gives no row, not a zero.
    auto rows = db.query(std::string("SELECT status, count(*) FROM ") + service.table + " WHERE " + service.own_filter +
                             " AND created_at >= ? AND created_at < ? GROUP BY status ORDER BY status",
                         span.from, span.until);
    while (rows.step())
      table.rows.push_back({{"service", service.name}, {"status", rows.text(0)}, {"count", rows.integer(1)}});
  }
  return table;
}

// The number of the Khartoum day that starts at `midnight`, as the revenue
// and commission sums are kept by (money.md, Sums by day): a range is whole
// days, so its sums are the days' own.
std::int64_t day_number(std::int64_t midnight) { return (midnight + rentals::khartoum_offset) / 86400; }

// Charge kinds and earning sources in the order rows are listed.
constexpr const char* kind_order =
    "CASE service WHEN 'delivery' THEN 1 WHEN 'rental' THEN 2 WHEN 'fleet_period' THEN 3 WHEN 'solution' THEN 4 "
    "ELSE 5 END, service, currency";

// A group stays when either sum is not zero, so money received and then fully refunded still
// shows, with a net of 0.00. The kind is selected under the name service because kind_order sorts
// by that name.
Table revenue(db::Connection& db, const Span& span) {
  Table table{{"service", "currency", "received", "refunded", "net"}};
  auto rows = db.query(std::string("SELECT kind AS service, currency, sum(received), sum(refunded) FROM revenue_days "
                                   "WHERE day >= ? AND day < ? GROUP BY kind, currency "
                                   "HAVING sum(received) <> 0 OR sum(refunded) <> 0 ORDER BY ") +
                           kind_order,
                       day_number(span.from), day_number(span.until));
  while (rows.step()) {
    // The net is taken in cents before formatting: 150000 received and 25000 refunded give
    // "1500.00", "250.00" and "1250.00".
    const auto received = rows.integer(2), refunded = rows.integer(3);
    table.rows.push_back({{"service", rows.text(0)},
                          {"currency", rows.text(1)},
                          {"received", money::amount_text(received)},
                          {"refunded", money::amount_text(refunded)},
                          {"net", money::amount_text(received - refunded)}});
  }
  return table;
}

// Groups are kept by their earnings sum, not by amounts, and the net is the stored sum, not gross
// less commission worked out here.
Table commission(db::Connection& db, const Span& span) {
  Table table{{"service", "currency", "gross", "commission", "net"}};
  auto rows = db.query(std::string("SELECT source AS service, currency, sum(gross), sum(commission), sum(net) "
                                   "FROM commission_days WHERE day >= ? AND day < ? GROUP BY source, currency "
                                   "HAVING sum(earnings) > 0 ORDER BY ") +
                           kind_order,
                       day_number(span.from), day_number(span.until));
  while (rows.step())
    table.rows.push_back({{"service", rows.text(0)},
                          {"currency", rows.text(1)},
                          {"gross", money::amount_text(rows.integer(2))},
                          {"commission", money::amount_text(rows.integer(3))},
                          {"net", money::amount_text(rows.integer(4))}});
  return table;
}

Table owed(db::Connection& db) {
  Table table{{"name", "phone", "role", "currency", "amount"}};
  auto owed = money::owed_balances(db);
  // Largest amount first, then by name. Cents are compared across currencies without conversion,
  // and full ties keep the order owed_balances gave.
  std::stable_sort(owed.begin(), owed.end(), [](const money::Owed& a, const money::Owed& b) {
    if (a.cents != b.cents) return a.cents > b.cents;
    return a.name < b.name;
  });
  for (const auto& payee : owed)
    table.rows.push_back({{"name", payee.name},
                          {"phone", payee.phone ? Json(*payee.phone) : Json()},
                          {"role", payee.role},
                          {"currency", payee.currency},
                          {"amount", money::amount_text(payee.cents)}});
  return table;
}

}  // namespace

// The routes use the result without testing it once the name is found in report_names, so each
// name in that list needs a branch here.
std::optional<Table> report(db::Connection& db, std::string_view name, const Span& span) {
  if (name == "requests") return requests(db, span);
  if (name == "revenue") return revenue(db, span);
  if (name == "commission") return commission(db, span);
  if (name == "owed") return owed(db);
  return std::nullopt;
}

// The CSV writer leaves these columns unquoted. A new amount column missing here would be written
// as quoted text, with an apostrophe before a negative amount.
bool is_money_column(std::string_view column) {
  constexpr std::array<std::string_view, 6> amounts{"received", "refunded", "net", "gross", "commission", "amount"};
  return std::find(amounts.begin(), amounts.end(), column) != amounts.end();
}

}  // namespace dv::reports

// The fixed value lists are written three times: rules/enums.hpp, the
// schema's CHECK (column IN (...)) constraints and the console's
// model/lists.ts. These tests keep the three the same, and make a new CHECK
// list or console list fail until it is tied to its list here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "db/migrations.hpp"
#include "rules/enums.hpp"

namespace dv {
namespace {

namespace enums = rules::enums;
using Values = std::vector<std::string>;
using Lists = std::map<std::string, Values>;  // by name: "table.column" or the console's const

// Values come back in text order with repeats kept. It serves SQL and TypeScript alike because
// both spell these values in single quotes. There is no escape handling: a doubled quote inside a
// literal would end one value and start the next.
Values quoted_values(const std::string& text) {
  static const std::regex quoted("'([^']*)'");
  Values out;
  for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) out.push_back((*it)[1]);
  return out;
}

// The text between the parenthesis at `open` and its match.
std::string parenthesised(const std::string& text, std::size_t open) {
  // Counting starts on the parenthesis at `open` itself, so depth first returns to 0 at its own
  // match. For `(length(status) > 0)` it goes 1, 2, 1, 0 and the result is `length(status) > 0`,
  // without the outer pair.
  int depth = 0;
  bool quoted = false;
  for (auto i = open; i < text.size(); ++i) {
    // Parentheses inside a string literal must not count. A doubled quote, SQL's escape, flips the
    // flag twice and so leaves it as it was.
    if (text[i] == '\'') quoted = !quoted;
    if (quoted) continue;
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return text.substr(open + 1, i - open - 1);
  }
  // Also reached when a literal is never closed, since everything after its opening quote is
  // skipped.
  throw std::runtime_error("unbalanced CHECK in: " + text);
}

// Every CHECK (column IN ('a', 'b')) of a CREATE TABLE, by "table.column". A
// CHECK that uses IN in any other shape throws, so none goes unread.
Lists check_lists(const std::string& table, const std::string& create_sql) {
  static const std::regex check_word(R"(\bCHECK\s*\()", std::regex::icase);
  static const std::regex uses_in(R"(\bIN\s*\()", std::regex::icase);
  // The whole condition has to be one column, IN and a list of quoted strings. Unquoted numbers,
  // NOT IN or a further OR term fail the match, and the caller throws rather than read part of a
  // rule.
  static const std::regex column_in(R"(^\s*(\w+)\s+IN\s*\(\s*'[^']*'(\s*,\s*'[^']*')*\s*\)\s*$)", std::regex::icase);
  Lists out;
  for (std::sregex_iterator it(create_sql.begin(), create_sql.end(), check_word), end; it != end; ++it) {
    // The match of check_word ends with the opening parenthesis, so its last character is the
    // index parenthesised() needs.
    const auto open = static_cast<std::size_t>(it->position() + it->length() - 1);
    const auto condition = parenthesised(create_sql, open);
    // A CHECK without IN, such as `length(status) > 0`, holds no value list and is passed over.
    if (!std::regex_search(condition, uses_in)) continue;
    std::smatch match;
    if (!std::regex_match(condition, match, column_in))
      throw std::runtime_error(table + ": a CHECK this test cannot read: " + condition);
    // emplace leaves an existing entry alone and returns false for it. Without this test a second
    // list for the same column would be dropped silently. Reading the values from the whole
    // condition works because the column name before IN holds no quotes.
    if (!out.emplace(table + "." + match[1].str(), quoted_values(condition)).second)
      throw std::runtime_error(table + ": two CHECK lists for " + match[1].str());
  }
  return out;
}

// Every `export const name = list([...]` of lists.ts, by name.
Lists console_lists(const std::string& source) {
  // `[^\]]*` also crosses line breaks, so a list spread over several lines is read. The match
  // stops at the first closing bracket, which keeps a later argument such as 'rental.units' out of
  // the values.
  static const std::regex declared(R"(export const (\w+) = list\(\s*\[([^\]]*)\])");
  Lists out;
  for (std::sregex_iterator it(source.begin(), source.end(), declared), end; it != end; ++it)
    out[(*it)[1]] = quoted_values((*it)[2]);
  return out;
}

Values values_of(enums::List list) { return {list.begin(), list.end()}; }

std::string joined(const Values& values) {
  std::string out;
  for (const auto& v : values) out += (out.empty() ? "" : ", ") + v;
  return out;
}

// What differs between the server's list and another spelling of it, "" when
// nothing does. The schema's order means nothing; the console's is the order
// of its selects, so there it counts.
std::string difference(const std::string& name, const Values& server, const Values& other, bool ordered) {
  // set_difference needs sorted input, which the sets give, and it makes the order of values in
  // the messages predictable. Repeated values collapse here, so only the ordered comparison of the
  // vectors below can see them.
  const std::set<std::string> server_set(server.begin(), server.end()), other_set(other.begin(), other.end());
  Values missing, extra;
  std::ranges::set_difference(server_set, other_set, std::back_inserter(missing));
  std::ranges::set_difference(other_set, server_set, std::back_inserter(extra));
  Values parts;
  if (!missing.empty()) parts.push_back("lacks " + joined(missing));
  if (!extra.empty()) parts.push_back("has " + joined(extra) + " not in enums.hpp");
  // Both kinds of difference share one line: ar, en against ar, fr gives "users.locale: lacks en,
  // has fr not in enums.hpp".
  if (!parts.empty()) return name + ": " + joined(parts);
  // Reached only when both hold the same set of values, so a list with a missing or extra value is
  // never reported for its order as well.
  if (ordered && server != other) return name + ": order " + joined(other) + " where enums.hpp has " + joined(server);
  return "";
}

// The CHECK lists and the enums.hpp list each must equal.
const std::map<std::string, enums::List>& checked_columns() {
  // Keys must be spelled as check_lists() builds them, from the table's name and the column as
  // written in the CHECK. Several columns may share one list, as the currency columns do. A new
  // CHECK list needs an entry here or in area_columns().
  static const std::map<std::string, enums::List> columns{
      {"users.role", enums::roles},
      {"users.organization_type", enums::organization_types},
      {"users.status", enums::account_states},
      {"users.locale", enums::interface_languages},
      {"driver_profiles.delivery_category", enums::delivery_categories},
      {"supplier_profiles.category", enums::supplier_categories},
      {"delivery_orders.status", enums::delivery_order_statuses},
      {"vehicles.approval", enums::vehicle_approval_states},
      {"vehicle_prices.unit", enums::rental_units},
      {"rentals.status", enums::rental_statuses},
      {"rentals.unit", enums::rental_units},
      {"products.unit", enums::procurement_units},
      {"quote_items.unit", enums::procurement_units},
      {"quote_requests.status", enums::quote_request_statuses},
      {"fleet_requests.status", enums::fleet_request_statuses},
      {"fleet_matches.unit", enums::fleet_offer_units},
      {"solutions.status", enums::solution_statuses},
      {"charges.currency", enums::currencies},
      {"payouts.currency", enums::currencies},
      {"earnings.currency", enums::currencies},
      {"bank_accounts.currency", enums::currencies},
      {"supplier_quotes.currency", enums::currencies},
      {"fleet_requests.currency", enums::currencies},
      {"solutions.currency", enums::currencies},
  };
  return columns;
}

// CHECK lists of values only their own area uses, with no shared list.
const std::set<std::string>& area_columns() {
  // These are exempt from the comparison of values but not from existing: when such a CHECK goes
  // away, its name must leave this set too.
  static const std::set<std::string> columns{
      "email_links.purpose",     "charges.kind",           "charges.status", "payments.status",
      "vehicles.service_status", "supplier_quotes.status",
  };
  return columns;
}

// The console's lists and the enums.hpp list each must equal.
const std::map<std::string, enums::List>& console_names() {
  // Keys are the console's own const names, which can differ from the server's, as orderStatuses
  // does from delivery_order_statuses.
  static const std::map<std::string, enums::List> names{
      {"roles", enums::roles},
      {"accountStates", enums::account_states},
      {"organizationTypes", enums::organization_types},
      {"deliveryCategories", enums::delivery_categories},
      {"supplierCategories", enums::supplier_categories},
      {"serviceSlugs", enums::service_slugs},
      {"contentKinds", enums::content_kinds},
      {"orderStatuses", enums::delivery_order_statuses},
      {"listingVehicleTypes", enums::listing_vehicle_types},
      {"rentalUnits", enums::rental_units},
      {"rentalStatuses", enums::rental_statuses},
      {"vehicleApprovalStates", enums::vehicle_approval_states},
      {"fleetVehicleTypes", enums::fleet_vehicle_types},
      {"fleetStatuses", enums::fleet_request_statuses},
      {"currencies", enums::currencies},
      {"procurementUnits", enums::procurement_units},
      {"quoteStatuses", enums::quote_request_statuses},
      {"solutionStatuses", enums::solution_statuses},
      {"reportNames", enums::report_names},
      {"interfaceLanguages", enums::interface_languages},
  };
  return names;
}

// Each found list against its mapped enums.hpp list: a list mapped nowhere,
// or a name mapped here that was not found, is a difference too.
std::vector<std::string> differences(const Lists& found, const std::map<std::string, enums::List>& mapped,
                                     const std::set<std::string>& area_only, bool ordered) {
  std::vector<std::string> out;
  for (const auto& [name, values] : found) {
    // Tested before the mapping, so a name in both places counts as area only and its values are
    // not compared.
    if (area_only.contains(name)) continue;
    const auto it = mapped.find(name);
    if (it == mapped.end()) {
      out.push_back(name + ": not tied to an enums.hpp list (" + joined(values) + ")");
      continue;
    }
    if (auto d = difference(name, values_of(it->second), values, ordered); !d.empty()) out.push_back(d);
  }
  // Merging both sources in one set reports each absent name once and in name order, whichever
  // source it came from. These messages follow those for the found lists.
  auto names = area_only;
  for (const auto& [name, list] : mapped) names.insert(name);
  for (const auto& name : names)
    if (!found.contains(name)) out.push_back(name + ": mapped here but not found");
  return out;
}

// Runs every migration on an in-memory database and reads back the CREATE TABLE text SQLite keeps
// in sqlite_master, so the lists judged are those of the final schema, not of any single
// migration.
Lists migrated_check_lists() {
  db::Connection db(":memory:");
  db::migrate(db, db::all_migrations());
  Lists out;
  // merge keeps an existing entry when keys clash, but the table name at the start of each key
  // keeps tables apart.
  auto table = db.query("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL");
  while (table.step()) out.merge(check_lists(table.text(0), table.text(1)));
  return out;
}

// Throwing on a file that will not open puts its path in the failure, instead of an empty text
// that looks like a console without lists.
std::string read_text(const char* path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ValueLists, TheSchemasCheckListsAreTheServersLists) {
  const auto found = migrated_check_lists();
  ASSERT_FALSE(found.empty());
  // Comparing with an empty vector, rather than testing for emptiness, makes a failure print the
  // differences themselves.
  EXPECT_EQ(differences(found, checked_columns(), area_columns(), false), std::vector<std::string>{});
}

TEST(ValueLists, TheConsolesListsAreTheServersLists) {
  // DV_CONSOLE_LISTS has to be defined by the build as the path of lists.ts.
  const auto found = console_lists(read_text(DV_CONSOLE_LISTS));
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(differences(found, console_names(), {}, true), std::vector<std::string>{});
}

TEST(ValueLists, TheReadersFindEveryDifference) {
  // Each column is one case: locale has a wrong value, role matches across a line break, status
  // has a CHECK without a list and an incomplete one at table level, nickname is mapped nowhere,
  // and kind is area only.
  const std::string table = R"(CREATE TABLE users (
      locale TEXT NOT NULL CHECK (locale IN ('ar', 'fr')),
      role TEXT NOT NULL CHECK (role IN ('admin', 'employee', 'organization',
        'vehicle_partner', 'driver', 'supplier')),
      status TEXT CHECK (length(status) > 0),
      nickname TEXT CHECK (nickname IN ('a', 'b')),
      kind TEXT CHECK (kind IN ('x')),
      CHECK (status IN ('pending', 'active', 'suspended')))";
  const std::map<std::string, enums::List> columns{{"users.locale", enums::interface_languages},
                                                   {"users.role", enums::roles},
                                                   {"users.status", enums::account_states},
                                                   {"users.currency", enums::currencies}};
  // The order is fixed: found lists by name, then absent names. Silence about users.role and
  // users.kind is part of what is tested.
  EXPECT_EQ(differences(check_lists("users", table), columns, {"users.kind", "users.purpose"}, false),
            (std::vector<std::string>{
                "users.locale: lacks en, has fr not in enums.hpp",
                "users.nickname: not tied to an enums.hpp list (a, b)",
                "users.status: lacks rejected",
                "users.currency: mapped here but not found",
                "users.purpose: mapped here but not found",
            }));
  // Three shapes must throw: IN joined to another condition, unquoted numbers, and two lists for
  // one column.
  EXPECT_THROW(check_lists("t", "CREATE TABLE t (a TEXT CHECK (a IS NULL OR a IN ('x')))"), std::runtime_error);
  EXPECT_THROW(check_lists("t", "CREATE TABLE t (n INTEGER CHECK (n IN (1, 2)))"), std::runtime_error);
  EXPECT_THROW(check_lists("t", "CREATE TABLE t (a TEXT CHECK (a IN ('x')), CHECK (a IN ('y')))"), std::runtime_error);

  const std::string console = R"(
export const currencies = list(['USD', 'SDG'])
export const rentalUnits = list(['hour', 'day'], 'rental.units')
export const reportNames = list(
  ['requests', 'revenue', 'commission', 'owed', 'refunds'],
  'reports.names',
)
export const roles = list(['admin', 'employee', 'organization', 'vehicle_partner', 'driver', 'supplier'], 'roles')
export const colours = list(['red'])
)";
  const std::map<std::string, enums::List> names{{"currencies", enums::currencies},
                                                 {"rentalUnits", enums::rental_units},
                                                 {"reportNames", enums::report_names},
                                                 {"roles", enums::roles}};
  // The order of currencies is reported because its values agree, while rentalUnits is reported
  // only for the missing month. The matching roles list yields nothing.
  EXPECT_EQ(differences(console_lists(console), names, {}, true),
            (std::vector<std::string>{
                "colours: not tied to an enums.hpp list (red)",
                "currencies: order USD, SDG where enums.hpp has SDG, USD",
                "rentalUnits: lacks month",
                "reportNames: has refunds not in enums.hpp",
            }));
}

}  // namespace
}  // namespace dv

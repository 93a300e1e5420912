#include "users/records.hpp"

#include "http/error.hpp"
#include "rules/text.hpp"
#include "users/search.hpp"

namespace dv::users {
namespace {

using http::Json;

Json optional_text(const db::Statement& row, int column) {
  return row.is_null(column) ? Json(nullptr) : Json(row.text(column));
}

// One account as the list shows it; the actions answer with the same row.
const std::string row_columns =
    "SELECT u.id, u.name, u.organization_name, u.phone, u.email, u.role, u.organization_type, u.status, "
    "p.delivery_category, p.licence_file_id, s.company_name, u.status_reason, u.version";
const std::string row_joins =
    " FROM users u LEFT JOIN driver_profiles p ON p.user_id = u.id "
    "LEFT JOIN supplier_profiles s ON s.user_id = u.id WHERE u.deleted_at IS NULL";

}  // namespace

Json account_json(const db::Statement& row) {
  Json user = {{"id", row.text(0)},
               {"name", row.text(1)},
               {"organization_name", optional_text(row, 2)},
               {"phone", optional_text(row, 3)},
               {"email", optional_text(row, 4)},
               {"role", row.text(5)},
               {"organization_type", optional_text(row, 6)},
               {"status", row.text(7)},
               {"status_reason", optional_text(row, 11)},
               {"version", row.integer(12)}};
  if (row.text(5) == "driver")
    user["driver"] = {{"delivery_category", optional_text(row, 8)}, {"licence_file_id", optional_text(row, 9)}};
  if (row.text(5) == "supplier" && !row.is_null(10)) user["supplier"] = {{"company_name", row.text(10)}};
  return user;
}

Json account_record(db::Connection& db, const std::string& id) {
  auto row = db.query(row_columns + row_joins + " AND u.id = ?", id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  return account_json(row);
}

// The list's filter: role, status, organization type and a search, each
// left out when empty.
http::ListSql<std::string, std::string, std::string, std::string, std::string, std::string> account_list_sql(
    const ListFilter& filter) {
  const std::string q(rules::text::trim(filter.q));
  // A filter left out is a condition on its own parameters, true and
  // reckoned once, so that the numbers stay; written as one condition for
  // both cases (`?1 = '' OR u.role = ?1`), no filter reached an index.
  auto term = [](const std::string& value, const std::string& given, const std::string& left_out) {
    return " AND " + (value.empty() ? left_out : given);
  };
  const std::string where = row_joins + term(filter.role, "u.role = ?1", "?1 = ''") +
                            term(filter.status, "u.status = ?2", "?2 = ''") +
                            term(filter.organization_type, "u.organization_type = ?3", "?3 = ''") +
                            term(q,
                                 "(u.phone = ?6 OR u.name LIKE ?5 ESCAPE '\\' OR u.email LIKE ?5 ESCAPE '\\' "
                                 "OR u.phone LIKE ?5 ESCAPE '\\' OR u.organization_name LIKE ?5 ESCAPE '\\' "
                                 "OR s.company_name LIKE ?5 ESCAPE '\\')",
                                 "(?4 = '' OR ?5 IS ?6)");
  // LIMIT and OFFSET, added last, take the next numbers: ?7 and ?8.
  return http::list_sql("SELECT count(*)" + where, row_columns + where + " ORDER BY u.created_at DESC, u.id DESC",
                        filter.role, filter.status, filter.organization_type, q, like_pattern(q), phone_to_match(q));
}

}  // namespace dv::users

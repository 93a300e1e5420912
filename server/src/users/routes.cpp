#include "users/routes.hpp"

#include "http/error.hpp"
#include "rules/enums.hpp"
#include "rules/text.hpp"
#include "users/search.hpp"

namespace dv::users {
namespace {

using http::Json;

// A filter's value, refused when it is not one of its list.
std::string filter(const http::Context& ctx, const char* key, rules::enums::List values) {
  std::string value = ctx.query(key);
  if (!value.empty() && !rules::enums::contains(values, value))
    throw http::Error(422, "VALIDATION", {{key, "invalid_value"}});
  return value;
}

Json optional_text(const db::Statement& row, int column) {
  return row.is_null(column) ? Json(nullptr) : Json(row.text(column));
}

http::Reply list(http::Context& ctx) {
  const http::Paging paging = ctx.paging(20, 100);
  const std::string role = filter(ctx, "role", rules::enums::roles);
  const std::string status = filter(ctx, "status", rules::enums::account_states);
  const std::string type = filter(ctx, "organization_type", rules::enums::organization_types);
  const std::string q(rules::text::trim(ctx.query("q")));
  const std::string phone = phone_to_match(q);

  const std::string where =
      " FROM users u LEFT JOIN driver_profiles p ON p.user_id = u.id WHERE u.deleted_at IS NULL "
      "AND (?1 = '' OR u.role = ?1) AND (?2 = '' OR u.status = ?2) AND (?3 = '' OR u.organization_type = ?3) "
      "AND (?4 = '' OR u.phone = ?6 OR u.name LIKE ?5 ESCAPE '\\' OR u.email LIKE ?5 ESCAPE '\\' "
      "OR u.phone LIKE ?5 ESCAPE '\\' OR u.organization_name LIKE ?5 ESCAPE '\\')";
  std::int64_t total = 0;
  {
    auto count = ctx.db.query("SELECT count(*)" + where, role, status, type, q, like_pattern(q),
                              phone);
    count.step();
    total = count.integer(0);
  }
  auto rows = ctx.db.query(
      "SELECT u.id, u.name, u.organization_name, u.phone, u.email, u.role, u.organization_type, u.status, "
      "p.delivery_category, p.licence_file_id" +
          where + " ORDER BY u.created_at DESC, u.id DESC LIMIT ?7 OFFSET ?8",
      role, status, type, q, like_pattern(q), phone, paging.per_page,
      static_cast<std::int64_t>(paging.offset()));
  Json data = Json::array();
  while (rows.step()) {
    Json user = {{"id", rows.text(0)},
                 {"name", rows.text(1)},
                 {"organization_name", optional_text(rows, 2)},
                 {"phone", optional_text(rows, 3)},
                 {"email", optional_text(rows, 4)},
                 {"role", rows.text(5)},
                 {"organization_type", optional_text(rows, 6)},
                 {"status", rows.text(7)}};
    if (rows.text(5) == "driver")
      user["driver"] = {{"delivery_category", optional_text(rows, 8)}, {"licence_file_id", optional_text(rows, 9)}};
    data.push_back(std::move(user));
  }
  return http::paged(std::move(data), total, paging);
}

}  // namespace

void register_routes(http::Router& router) { router.get("/users", http::access::staff, list); }

}  // namespace dv::users

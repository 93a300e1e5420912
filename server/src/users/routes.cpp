#include "users/routes.hpp"

#include "http/error.hpp"
#include "http/listing.hpp"
#include "rules/enums.hpp"
#include "rules/text.hpp"
#include "users/search.hpp"

namespace dv::users {
namespace {

using http::Json;

Json optional_text(const db::Statement& row, int column) {
  return row.is_null(column) ? Json(nullptr) : Json(row.text(column));
}

http::Reply list(http::Context& ctx) {
  const http::Paging paging = ctx.paging(20, 100);
  const std::string role = http::query_choice(ctx, "role", rules::enums::roles);
  const std::string status = http::query_choice(ctx, "status", rules::enums::account_states);
  const std::string type = http::query_choice(ctx, "organization_type", rules::enums::organization_types);
  const std::string q(rules::text::trim(ctx.query("q")));
  const std::string phone = phone_to_match(q);

  const std::string where =
      " FROM users u LEFT JOIN driver_profiles p ON p.user_id = u.id WHERE u.deleted_at IS NULL "
      "AND (?1 = '' OR u.role = ?1) AND (?2 = '' OR u.status = ?2) AND (?3 = '' OR u.organization_type = ?3) "
      "AND (?4 = '' OR u.phone = ?6 OR u.name LIKE ?5 ESCAPE '\\' OR u.email LIKE ?5 ESCAPE '\\' "
      "OR u.phone LIKE ?5 ESCAPE '\\' OR u.organization_name LIKE ?5 ESCAPE '\\')";
  // LIMIT and OFFSET, added last, take the next numbers: ?7 and ?8.
  return http::paged_rows(
      ctx.db, paging, "SELECT count(*)" + where,
      "SELECT u.id, u.name, u.organization_name, u.phone, u.email, u.role, u.organization_type, u.status, "
      "p.delivery_category, p.licence_file_id" +
          where + " ORDER BY u.created_at DESC, u.id DESC",
      [](const db::Statement& row) {
        Json user = {{"id", row.text(0)},
                     {"name", row.text(1)},
                     {"organization_name", optional_text(row, 2)},
                     {"phone", optional_text(row, 3)},
                     {"email", optional_text(row, 4)},
                     {"role", row.text(5)},
                     {"organization_type", optional_text(row, 6)},
                     {"status", row.text(7)}};
        if (row.text(5) == "driver")
          user["driver"] = {{"delivery_category", optional_text(row, 8)}, {"licence_file_id", optional_text(row, 9)}};
        return user;
      },
      role, status, type, q, like_pattern(q), phone);
}

}  // namespace

void register_routes(http::Router& router) { router.get("/users", http::access::staff, list); }

}  // namespace dv::users

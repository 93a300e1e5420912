/*
 * Settles which organization a request is for, from the caller's role and the body, and looks up
 * whether an account qualifies.
 */
#include "users/clients.hpp"

#include "http/error.hpp"

namespace dv::users {

std::string client_of(const auth::User& user, const nlohmann::json& body) {
  const auto given = body.find("organization_id");
  // A missing member and a non-string value both count as not named.
  const bool named = given != body.end() && given->is_string();
  if (auth::is_staff(user)) {
    if (!named) http::refuse_field("organization_id", "required");
    return given->get<std::string>();
  }
  // An organization may leave the id out or repeat its own.
  if (named && given->get<std::string>() != user.id) throw http::Error(403, "FORBIDDEN");
  return user.id;
}

bool is_active_organization(db::Connection& db, const std::string& id) {
  return db
      .query("SELECT 1 FROM users WHERE id = ? AND role = 'organization' AND status = 'active' AND deleted_at IS NULL",
             id)
      .step();
}

}  // namespace dv::users

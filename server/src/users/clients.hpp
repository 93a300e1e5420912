#pragma once
// Whom a client's request is for: an organization sends for itself; staff
// enter one for an active organization they name.
#include <string>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "db/database.hpp"

namespace dv::users {

// The client of a checked body's `organization_id`: staff must name one
// (422 `organization_id`: `required`), an organization may name only itself
// (403 FORBIDDEN). Staff's choice is checked with is_active_organization().
std::string client_of(const auth::User& user, const nlohmann::json& body);

// Whether the id is an active organization account that was not erased.
bool is_active_organization(db::Connection& db, const std::string& id);

}  // namespace dv::users

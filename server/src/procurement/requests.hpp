#pragma once
// Raising a quote request, shared by its own endpoint and a solution's.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "db/database.hpp"

namespace dv::procurement {

// Makes a request from a checked quote request body inside the caller's
// write transaction: the date and city checked, the items, the audit and the
// notices. `organization_id` the client (already checked), none for staff's
// own; `solution_id` the solution it prices. Gives the detail as `user` sees it.
nlohmann::json create_request(db::Connection& db, const auth::User& user, const nlohmann::json& body,
                              const std::optional<std::string>& organization_id,
                              const std::optional<std::string>& solution_id = std::nullopt);

}  // namespace dv::procurement

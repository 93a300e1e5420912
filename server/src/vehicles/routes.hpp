#pragma once
#include <cstdint>
#include <string>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "http/router.hpp"

namespace dv::vehicles {

void register_routes(http::Router& router);

// GET /vehicles's total for this user and approval state ("" for any).
std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& approval);

}  // namespace dv::vehicles

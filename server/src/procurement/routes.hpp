#pragma once
#include <cstdint>
#include <string>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "http/router.hpp"

namespace dv::procurement {

void register_routes(http::Router& router);

// GET /quote-requests's total for this user and status ("" for any).
std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& status);

}  // namespace dv::procurement

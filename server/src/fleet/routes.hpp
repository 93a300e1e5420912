#pragma once
#include <cstdint>
#include <string>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "http/router.hpp"

namespace dv::fleet {

void register_routes(http::Router& router);

// GET /fleet-requests's total for this user, status ("" for any) and
// `overdue` (requests with a period unpaid past its due time at `now`).
std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& status, bool overdue,
                          std::int64_t now);

}  // namespace dv::fleet

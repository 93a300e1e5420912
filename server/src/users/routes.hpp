#pragma once
#include <cstdint>
#include <string>

#include "db/database.hpp"
#include "http/router.hpp"

namespace dv::users {

void register_routes(http::Router& router);

// What GET /users filters by; empty members leave their condition out.
struct ListFilter {
  std::string role;
  std::string status;
  std::string organization_type;
  std::string q;
};
// The list's total for the filter.
std::int64_t count_listed(db::Connection& db, const ListFilter& filter);

}  // namespace dv::users

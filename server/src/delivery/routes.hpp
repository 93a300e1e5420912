#pragma once
#include <cstdint>
#include <string>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "http/router.hpp"

namespace dv::delivery {

void register_routes(http::Router& router);

// What GET /delivery-orders filters by (its query: status, q, reports, unclaimed).
struct ListFilter {
  std::string status;
  std::string q;
  bool reports = false;    // staff only: orders with a driver's report
  bool unclaimed = false;  // available and without a driver
};
// The list's total for this user and filter.
std::int64_t count_listed(db::Connection& db, const auth::User& user, const ListFilter& filter);

}  // namespace dv::delivery

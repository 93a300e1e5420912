#pragma once
#include "http/router.hpp"

namespace dv::dashboard {

// What waits for staff (/dashboard) and a user's own figures
// (/me/dashboard). Rules: docs/dashboard.md.
void register_routes(http::Router& router);

}  // namespace dv::dashboard

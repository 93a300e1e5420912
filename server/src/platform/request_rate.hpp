#pragma once
// Each request a client raises (a solution, a corporate fleet, a quote)
// tells every active staff member. One account may raise only so many of a
// kind within an hour (Config::client_requests_per_hour), so a burst (a
// script, a stuck button) cannot bury the staff's notifications; staff
// raising requests for clients are not limited (they tell the one client).
#include <string_view>

#include "http/context.hpp"

namespace dv::platform {

// Refuses with 429 TOO_MANY_REQUESTS (the wait in Retry-After) when the
// caller already raised that many rows of `table` (which has created_by and
// created_at) in the last hour. Call it in the write transaction that adds
// the row, so requests sent together cannot all slip under the limit.
void limit_client_requests(http::Context& ctx, std::string_view table);

}  // namespace dv::platform

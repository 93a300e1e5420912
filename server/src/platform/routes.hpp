#pragma once
#include "http/router.hpp"

namespace dv::platform {

// GET /app-version, GET /settings/session
void register_routes(http::Router& router);

}  // namespace dv::platform

/*
 * Lets the server add the vehicle routes and file rules.
 */
#pragma once
#include "http/router.hpp"

namespace dv::vehicles {

void register_routes(http::Router& router);

}  // namespace dv::vehicles

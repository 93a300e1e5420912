/*
 * Lets the server attach the money area's routes to a router.
 */
#pragma once
#include "http/router.hpp"

namespace dv::money {

void register_routes(http::Router& router);

}  // namespace dv::money

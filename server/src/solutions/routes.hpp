/*
 * Declares the function that adds this area's endpoints to a router.
 */
#pragma once
#include "http/router.hpp"

namespace dv::solutions {

void register_routes(http::Router& router);

}  // namespace dv::solutions

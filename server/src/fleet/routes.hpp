/*
 * Declares the single call that puts the fleet request endpoints in place.
 */
#pragma once
#include "http/router.hpp"

namespace dv::fleet {

void register_routes(http::Router& router);

}  // namespace dv::fleet

/*
 * Puts the delivery endpoints on a router and connects their payment and photo hooks.
 */
#pragma once
#include "http/router.hpp"

namespace dv::delivery {

void register_routes(http::Router& router);

}  // namespace dv::delivery

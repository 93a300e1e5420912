/*
 * Declares the function that puts the rental endpoints on a router.
 */
#pragma once
#include "http/router.hpp"

namespace dv::rentals {

void register_routes(http::Router& router);

}  // namespace dv::rentals

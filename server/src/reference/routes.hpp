#pragma once
#include "http/router.hpp"

namespace dv::reference {

// GET /reference/states: the active states with their active cities, open
// to anyone (public forms pick cities too).
void register_routes(http::Router& router);

}  // namespace dv::reference

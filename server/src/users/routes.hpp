#pragma once
#include "http/router.hpp"

namespace dv::users {

void register_routes(http::Router& router);

}  // namespace dv::users

#pragma once
#include "http/router.hpp"

namespace dv::procurement {

void register_routes(http::Router& router);

}  // namespace dv::procurement

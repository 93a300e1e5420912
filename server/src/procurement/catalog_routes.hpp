#pragma once
#include "http/router.hpp"

namespace dv::procurement {

// The public supplier directory, and catalogues and products for their keepers.
void register_catalog_routes(http::Router& router);

}  // namespace dv::procurement

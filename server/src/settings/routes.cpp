#include "settings/routes.hpp"

namespace dv::settings {

void register_routes(http::Router& router) { (void)router; }

}  // namespace dv::settings

#include "fleet/routes.hpp"

namespace dv::fleet {

void register_routes(http::Router&) {}

}  // namespace dv::fleet

#include "dashboard/routes.hpp"

namespace dv::dashboard {

void register_routes(http::Router&) {}

}  // namespace dv::dashboard

#include "reports/routes.hpp"

namespace dv::reports {

void register_routes(http::Router&) {}

}  // namespace dv::reports

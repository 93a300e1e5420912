#include "money/routes.hpp"

namespace dv::money {

void register_routes(http::Router&) {}

}  // namespace dv::money

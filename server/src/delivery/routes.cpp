#include "delivery/routes.hpp"

namespace dv::delivery {

void register_routes(http::Router&) {}

}  // namespace dv::delivery

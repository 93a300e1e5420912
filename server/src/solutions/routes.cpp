#include "solutions/routes.hpp"

namespace dv::solutions {

void register_routes(http::Router&) {}

}  // namespace dv::solutions

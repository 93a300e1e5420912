#include "users/routes.hpp"

namespace dv::users {

void register_routes(http::Router&) {}

}  // namespace dv::users

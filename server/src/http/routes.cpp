#include "account/routes.hpp"
#include "http/router.hpp"
#include "platform/routes.hpp"

namespace dv::http {

void register_all_routes(Router& router) {
  platform::register_routes(router);
  account::register_routes(router);
}

}  // namespace dv::http

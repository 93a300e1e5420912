/*
 * Fills the router by calling the registration function of every area in turn; an area left out of
 * this list would have no routes.
 */
#include "account/routes.hpp"
#include "content/routes.hpp"
#include "dashboard/routes.hpp"
#include "delivery/routes.hpp"
#include "files/routes.hpp"
#include "fleet/routes.hpp"
#include "http/router.hpp"
#include "money/routes.hpp"
#include "notifications/routes.hpp"
#include "platform/clock.hpp"
#include "platform/routes.hpp"
#include "procurement/routes.hpp"
#include "reference/routes.hpp"
#include "rentals/routes.hpp"
#include "reports/routes.hpp"
#include "settings/routes.hpp"
#include "solutions/routes.hpp"
#include "users/routes.hpp"
#include "vehicles/routes.hpp"

namespace dv::http {

// Runs inside the Server constructor, where a duplicate route makes add() throw and no server
// comes up. The order of the calls matters only when two routes of one method fit a path with
// equally many literal segments: the earlier one wins.
void register_all_routes(Router& router) {
  platform::register_routes(router);
  account::register_routes(router);
  reference::register_routes(router);
  files::register_routes(router);
  notifications::register_routes(router);
  content::register_routes(router);
  users::register_routes(router);
  settings::register_routes(router);
  money::register_routes(router);
  delivery::register_routes(router);
  vehicles::register_routes(router);
  procurement::register_routes(router);
  rentals::register_routes(router);
  fleet::register_routes(router);
  solutions::register_routes(router);
  dashboard::register_routes(router);
  reports::register_routes(router);
  platform::register_clock_routes(router);
}

}  // namespace dv::http

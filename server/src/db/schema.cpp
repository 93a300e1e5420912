/*
 * Joins the modules' schema steps into the one list that migrate() walks from front to back.
 */
#include "auth/schema.hpp"
#include "content/schema.hpp"
#include "db/migrations.hpp"
#include "delivery/schema.hpp"
#include "files/schema.hpp"
#include "fleet/schema.hpp"
#include "http/idempotency.hpp"
#include "money/schema.hpp"
#include "notifications/schema.hpp"
#include "platform/audit.hpp"
#include "platform/settings.hpp"
#include "procurement/schema.hpp"
#include "reference/schema.hpp"
#include "rentals/schema.hpp"
#include "reports/schema.hpp"
#include "settings/schema.hpp"
#include "solutions/schema.hpp"
#include "users/schema.hpp"
#include "vehicles/schema.hpp"

namespace dv::db {

// Every module's schema, in the order it is applied. Append new steps.
const std::vector<Migration>& all_migrations() {
  // Built by the first call and shared by reference afterwards; C++ makes concurrent first callers
  // wait until it is complete.
  static const std::vector<Migration> steps = [] {
    std::vector<Migration> all;
    // A step whose SQL needs another module's tables must come after that module. Names must
    // differ across modules too, since migrate() skips a name it has already recorded: the second
    // of two steps sharing one would not run.
    for (auto module :
         {platform::migrations(), auth::migrations(), reference::migrations(), files::migrations(),
          notifications::migrations(), content::migrations(), users::migrations(), platform::audit_migrations(),
          http::idempotency_migrations(), money::migrations(), delivery::migrations(), vehicles::migrations(),
          rentals::migrations(), procurement::migrations(), fleet::migrations(), solutions::migrations(),
          settings::migrations(), reports::migrations()})
      all.insert(all.end(), module.begin(), module.end());
    return all;
  }();
  return steps;
}

}  // namespace dv::db

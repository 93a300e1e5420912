#include "auth/schema.hpp"
#include "db/migrations.hpp"
#include "platform/settings.hpp"

namespace dv::db {

// Every module's schema, in the order it is applied. Append new steps.
const std::vector<Migration>& all_migrations() {
  static const std::vector<Migration> steps = [] {
    std::vector<Migration> all;
    for (auto module : {platform::migrations(), auth::migrations()}) all.insert(all.end(), module.begin(), module.end());
    return all;
  }();
  return steps;
}

}  // namespace dv::db

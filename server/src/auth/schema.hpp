#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::auth {

// Accounts, sessions and their tokens, e-mailed links, counted password checks, outbox.
std::vector<db::Migration> migrations();

}  // namespace dv::auth

#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::auth {

// Accounts, sessions and their tokens, e-mailed links, failed sign-ins, outbox.
std::vector<db::Migration> migrations();

}  // namespace dv::auth

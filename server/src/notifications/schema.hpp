/*
 * Gives the migrations for notifications and their per-user counts, in order.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::notifications {

std::vector<db::Migration> migrations();

}  // namespace dv::notifications

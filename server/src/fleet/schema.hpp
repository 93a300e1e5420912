/*
 * Gives the database setup the migrations that create the fleet tables.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::fleet {

std::vector<db::Migration> migrations();

}  // namespace dv::fleet

/*
 * Gives the migrations that create the money area's database tables.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::money {

std::vector<db::Migration> migrations();

}  // namespace dv::money

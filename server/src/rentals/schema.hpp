/*
 * Declares the list of migrations that create the rental tables.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::rentals {

std::vector<db::Migration> migrations();

}  // namespace dv::rentals

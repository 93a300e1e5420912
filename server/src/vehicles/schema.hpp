/*
 * Declares the schema step list for vehicles and their prices.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::vehicles {

std::vector<db::Migration> migrations();

}  // namespace dv::vehicles

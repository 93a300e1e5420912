/*
 * Declares the function that returns the solutions migrations as a vector.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::solutions {

std::vector<db::Migration> migrations();

}  // namespace dv::solutions

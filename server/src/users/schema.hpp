/*
 * Declares the schema step list defined in the matching source file.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::users {

std::vector<db::Migration> migrations();

}  // namespace dv::users

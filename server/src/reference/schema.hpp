/*
 * Declares one function that returns a list of database migrations by value.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::reference {

std::vector<db::Migration> migrations();

}  // namespace dv::reference

/*
 * Offers the procurement tables as a list of migrations.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::procurement {

std::vector<db::Migration> migrations();

}  // namespace dv::procurement

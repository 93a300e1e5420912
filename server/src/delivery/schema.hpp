/*
 * Declares the delivery tables' migrations, each building on the one before.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::delivery {

std::vector<db::Migration> migrations();

}  // namespace dv::delivery

/*
 * Declares the migrations that store the general settings' starting values.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::settings {

std::vector<db::Migration> migrations();

}  // namespace dv::settings

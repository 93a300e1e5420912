/*
 * Declares the list of migrations that build the content tables.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::content {

std::vector<db::Migration> migrations();

}  // namespace dv::content

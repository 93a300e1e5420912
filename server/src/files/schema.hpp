/*
 * Declares the migrations that build the table of stored files.
 */
#pragma once
#include <vector>

#include "db/migrations.hpp"

namespace dv::files {

std::vector<db::Migration> migrations();

}  // namespace dv::files

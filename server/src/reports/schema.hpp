#pragma once
// Indexes the reports and the dashboard's monthly figures read the
// services' requests by, when they were made.
#include <vector>

#include "db/migrations.hpp"

namespace dv::reports {

std::vector<db::Migration> migrations();

}  // namespace dv::reports

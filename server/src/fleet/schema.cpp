#include "fleet/schema.hpp"

namespace dv::fleet {

std::vector<db::Migration> migrations() { return {}; }

}  // namespace dv::fleet

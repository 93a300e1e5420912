#include "money/schema.hpp"

namespace dv::money {

std::vector<db::Migration> migrations() { return {}; }

}  // namespace dv::money

#include "delivery/schema.hpp"

namespace dv::delivery {

std::vector<db::Migration> migrations() { return {}; }

}  // namespace dv::delivery

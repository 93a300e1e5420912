#include "solutions/schema.hpp"

namespace dv::solutions {

std::vector<db::Migration> migrations() { return {}; }

}  // namespace dv::solutions

#include "seed/seed.hpp"

namespace dv::seed {

void delivery(db::Connection&, const Demo&) {}

}  // namespace dv::seed

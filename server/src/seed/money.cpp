#include "seed/seed.hpp"

namespace dv::seed {

void money(db::Connection&, const Demo&) {}

}  // namespace dv::seed

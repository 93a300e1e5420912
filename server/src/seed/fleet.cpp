#include "seed/seed.hpp"

namespace dv::seed {

void fleet(db::Connection&, const Demo&) {}

}  // namespace dv::seed

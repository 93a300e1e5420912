#include "seed/seed.hpp"

namespace dv::seed {

void solutions(db::Connection&, const Demo&) {}

}  // namespace dv::seed

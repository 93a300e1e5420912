#pragma once
#include "http/router.hpp"

namespace dv::files {

// POST /files (upload), GET /files/{id} (a signed address), and
// GET /files/{id}/content (the bytes, for a valid signed address).
void register_routes(http::Router& router);

}  // namespace dv::files

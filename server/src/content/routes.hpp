#pragma once
#include "http/router.hpp"

namespace dv::content {

// GET /public/content/{slug}, GET /public/faqs: the published site content,
// open to anyone.
void register_routes(http::Router& router);

}  // namespace dv::content

#pragma once
#include <cstdint>

#include "db/database.hpp"
#include "http/router.hpp"

namespace dv::content {

// GET /public/content/{slug}, GET /public/faqs: the published site content,
// open to anyone.
void register_routes(http::Router& router);

// GET /content/messages's total: every message, or the unread ones.
std::int64_t count_messages(db::Connection& db, bool unread);

}  // namespace dv::content

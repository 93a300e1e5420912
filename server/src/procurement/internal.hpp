#pragma once
// What the procurement endpoints share between their files.
#include <optional>
#include <string>

#include "http/context.hpp"
#include "http/router.hpp"

namespace dv::procurement {

void register_quote_routes(http::Router& router);    // quotes.cpp
void register_catalog_routes(http::Router& router);  // catalogs.cpp

// A stored file's signed server path, good for a few minutes; null for none.
http::Json file_url(const http::Context& ctx, const std::optional<std::string>& file_id);

using http::text_member;

}  // namespace dv::procurement

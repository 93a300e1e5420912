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

// A text member of a checked body, when present.
std::optional<std::string> text_member(const http::Json& body, const char* name);

// The active staff, to tell them of something.
std::vector<std::string> active_staff(db::Connection& db);

}  // namespace dv::procurement

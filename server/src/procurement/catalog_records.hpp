#pragma once
// The supplier directory, catalogues and their products as stored and as
// answers show them.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "db/database.hpp"
#include "http/context.hpp"
#include "http/listing.hpp"
#include "procurement/actions.hpp"

namespace dv::procurement {

// A stored file's signed server path, good for a few minutes; null for none.
nlohmann::json file_url(const http::Context& ctx, const std::optional<std::string>& file_id);

// The active suppliers with a profile, filtered by category, state and city
// ("" for any), and one entry of the list.
http::ListSql<std::string, std::string, std::string> directory_sql(const std::string& category,
                                                                   const std::string& state_id,
                                                                   const std::string& city_id);
nlohmann::json directory_entry_json(const http::Context& ctx, db::Statement& row);
// An active supplier's public page with its catalogue and products, or nothing.
std::optional<nlohmann::json> supplier_page_json(const http::Context& ctx, const std::string& supplier_id);

std::optional<Catalog> find_catalog(db::Connection& db, const std::string& id);
std::optional<std::string> own_catalog_id(db::Connection& db, const std::string& supplier_id);
// The catalogues of a live supplier: `supplier_id`'s, or every one for "".
http::ListSql<std::string, std::string> catalog_list_sql(const std::string& supplier_id);
nlohmann::json catalog_json(db::Statement& row);
nlohmann::json catalog_record(db::Connection& db, const std::string& id);

std::optional<Product> find_product(db::Connection& db, const std::string& id);
// The products of a catalogue, or every product for "".
http::ListSql<std::string, std::string> product_list_sql(const std::string& catalog_id);
nlohmann::json product_json(const http::Context& ctx, db::Statement& row);
nlohmann::json product_record(const http::Context& ctx, const std::string& id);

}  // namespace dv::procurement

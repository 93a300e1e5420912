// The supplier directory, catalogues and their products
// (server/docs/procurement.md).
#include "procurement/catalog_records.hpp"

#include "auth/secrets.hpp"
#include "files/signed_url.hpp"
#include "procurement/records.hpp"

namespace dv::procurement {
namespace {

using http::Json;

// The readers take these columns by position: 0 to 8 make the directory entry, 9 to 12 the extra
// fields of the supplier page. Inserting one in the middle shifts the later ones, so both readers
// must change with it.
const std::string entry_columns =
    "c.id, p.user_id, p.company_name, p.category, s.name_ar, s.name_en, ci.name_ar, ci.name_en, p.photo_file_id, "
    "p.address, p.years, c.title, c.description";
// Active suppliers with a profile, and their catalogue.
const std::string entry_tables =
    "supplier_profiles p JOIN users u ON u.id = p.user_id JOIN catalogs c ON c.supplier_id = p.user_id "
    "JOIN states s ON s.id = p.state_id JOIN cities ci ON ci.id = p.city_id";
// Opens the WHERE clause, so further conditions are appended with AND.
const std::string live_supplier = " WHERE u.role = 'supplier' AND u.status = 'active' AND u.deleted_at IS NULL";

// product_json reads these by position. The names carry no table prefix, so they suit queries on
// products alone; a join with catalogs would make id ambiguous.
const std::string product_columns = "id, catalog_id, name, unit, description, image_file_id, version";

// Includes the FROM clause, so users of it append only WHERE and ORDER BY. The LEFT JOIN keeps a
// catalogue whose supplier has no profile, and the user's name then stands in for the company
// name.
const std::string catalog_columns =
    "c.id, c.title, c.description, COALESCE(p.company_name, u.name), c.supplier_id, c.version FROM catalogs c "
    "JOIN users u ON u.id = c.supplier_id LEFT JOIN supplier_profiles p ON p.user_id = c.supplier_id";

}  // namespace

// The expiry counts from the moment of the call, so the path belongs in an answer and not in
// storage. No file gives null.
Json file_url(const http::Context& ctx, const std::optional<std::string>& file_id) {
  if (!file_id) return nullptr;
  return ctx.keys.file_urls.path(*file_id, auth::unix_now() + files::signed_url_seconds);
}

// ---- the directory ----

http::ListSql<std::string, std::string, std::string> directory_sql(const std::string& category,
                                                                   const std::string& state_id,
                                                                   const std::string& city_id) {
  std::string where = live_supplier;
  if (!category.empty()) where += " AND p.category = f.category";
  if (!state_id.empty()) where += " AND p.state_id = f.state";
  if (!city_id.empty()) where += " AND p.city_id = f.city";
  // f is a single row holding the three values. All three are bound whichever filters apply, so
  // the placeholders match the arguments: with only a city given, the one added condition is
  // p.city_id = f.city.
  const std::string from = "WITH f(category, state, city) AS (SELECT ?, ?, ?) SELECT ";
  // The count and the page share tables and conditions, so the total fits the rows listed. user_id
  // settles equal company names, which keeps the order steady from page to page.
  return http::list_sql(
      from + "count(*) FROM f, " + entry_tables + where,
      from + entry_columns + " FROM f, " + entry_tables + where + " ORDER BY p.company_name, p.user_id", category,
      state_id, city_id);
}

Json directory_entry_json(const http::Context& ctx, db::Statement& row) {
  return {{"id", row.text(0)},       {"supplier_id", row.text(1)}, {"company_name", row.text(2)},
          {"category", row.text(3)}, {"state_ar", row.text(4)},    {"state_en", row.text(5)},
          {"city_ar", row.text(6)},  {"city_en", row.text(7)},     {"photo_url", file_url(ctx, row.optional_text(8))}};
}

// Gives none for an unknown id and equally for a supplier who is inactive, deleted, or lacks a
// profile or catalogue, since the inner joins drop those rows.
std::optional<Json> supplier_page_json(const http::Context& ctx, const std::string& supplier_id) {
  auto row = ctx.db.query("SELECT " + entry_columns + " FROM " + entry_tables + live_supplier + " AND p.user_id = ?",
                          supplier_id);
  if (!row.step()) return std::nullopt;
  Json page = directory_entry_json(ctx, row);
  page["address"] = optional_json(row.optional_text(9));
  // Keeps an unset value apart from a stored 0.
  page["years"] = row.is_null(10) ? Json(nullptr) : Json(row.integer(10));
  page["catalog"] = {
      {"id", row.text(0)}, {"title", row.text(11)}, {"description", optional_json(row.optional_text(12))}};
  Json products = Json::array();
  auto rows = ctx.db.query("SELECT " + product_columns +
                               " FROM products WHERE catalog_id = ? "
                               "ORDER BY created_at DESC, id LIMIT 100",
                           row.text(0));
  while (rows.step()) products.push_back(product_json(ctx, rows));
  page["products"] = std::move(products);
  return page;
}

// ---- catalogues ----

std::optional<Catalog> find_catalog(db::Connection& db, const std::string& id) {
  auto row = db.query("SELECT id, supplier_id FROM catalogs WHERE id = ?", id);
  if (!row.step()) return std::nullopt;
  return Catalog{row.text(0), row.text(1)};
}

std::optional<std::string> own_catalog_id(db::Connection& db, const std::string& supplier_id) {
  auto row = db.query("SELECT id FROM catalogs WHERE supplier_id = ?", supplier_id);
  return row.step() ? std::optional(row.text(0)) : std::nullopt;
}

http::ListSql<std::string, std::string> catalog_list_sql(const std::string& supplier_id) {
  // An empty supplier_id makes the first test true for every row and so lists all catalogues;
  // otherwise the second test picks one supplier's. The value is bound twice, once for each
  // placeholder. Unlike the directory, this list does not ask for an active status.
  const std::string where = " WHERE u.deleted_at IS NULL AND (? = '' OR c.supplier_id = ?)";
  // The count wraps the select as a subquery because catalog_columns already carries its own FROM.
  return http::list_sql("SELECT count(*) FROM (SELECT " + catalog_columns + where + ")",
                        "SELECT " + catalog_columns + where + " ORDER BY COALESCE(p.company_name, u.name), c.id",
                        supplier_id, supplier_id);
}

Json catalog_json(db::Statement& row) {
  return {
      {"id", row.text(0)},           {"title", row.text(1)},       {"description", optional_json(row.optional_text(2))},
      {"company_name", row.text(3)}, {"supplier_id", row.text(4)}, {"version", row.integer(5)}};
}

// Expects the id of a stored catalogue, such as one the workflow has just found.
Json catalog_record(db::Connection& db, const std::string& id) {
  auto row = db.query("SELECT " + catalog_columns + " WHERE c.id = ?", id);
  row.step();
  return catalog_json(row);
}

// ---- products ----

std::optional<Product> find_product(db::Connection& db, const std::string& id) {
  // The join brings the owning supplier along, so the keeper rule can judge a product by its
  // catalogue without a second lookup.
  auto row = db.query(
      "SELECT p.id, c.id, c.supplier_id, p.image_file_id FROM products p JOIN catalogs c ON c.id = p.catalog_id "
      "WHERE p.id = ?",
      id);
  if (!row.step()) return std::nullopt;
  return Product{row.text(0), {row.text(1), row.text(2)}, row.optional_text(3)};
}

http::ListSql<std::string, std::string> product_list_sql(const std::string& catalog_id) {
  // An empty catalog_id lists the products of every catalogue.
  const std::string where = " WHERE (? = '' OR catalog_id = ?)";
  return http::list_sql("SELECT count(*) FROM products" + where,
                        "SELECT " + product_columns + " FROM products" + where + " ORDER BY created_at DESC, id DESC",
                        catalog_id, catalog_id);
}

// Expects a row selected with product_columns. Column 5 is used twice, as the stored file id and
// as a signed path to the image.
Json product_json(const http::Context& ctx, db::Statement& row) {
  return {{"id", row.text(0)},
          {"catalog_id", row.text(1)},
          {"name", row.text(2)},
          {"unit", row.text(3)},
          {"description", optional_json(row.optional_text(4))},
          {"image_file_id", optional_json(row.optional_text(5))},
          {"image_url", file_url(ctx, row.optional_text(5))},
          {"version", row.integer(6)}};
}

// Expects the id of a stored product, and reads it afresh so an answer after a change carries the
// new values and version.
Json product_record(const http::Context& ctx, const std::string& id) {
  auto row = ctx.db.query("SELECT " + product_columns + " FROM products WHERE id = ?", id);
  row.step();
  return product_json(ctx, row);
}

}  // namespace dv::procurement

// The supplier directory, catalogues and their products
// (server/docs/procurement.md).
#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/store.hpp"
#include "http/error.hpp"
#include "http/listing.hpp"
#include "platform/audit.hpp"
#include "procurement/internal.hpp"
#include "procurement/suppliers.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"

namespace dv::procurement {
namespace {

using http::Json;

// Keeps the key in the answer with null as its value, rather than dropping it.
Json optional_json(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

// ---- the directory ----

const std::string entry_columns =
    "c.id, p.user_id, p.company_name, p.category, s.name_ar, s.name_en, ci.name_ar, ci.name_en, p.photo_file_id, "
    "p.address, p.years, c.title, c.description";
// Active suppliers with a profile, and their catalogue.
const std::string entry_tables =
    "supplier_profiles p JOIN users u ON u.id = p.user_id JOIN catalogs c ON c.supplier_id = p.user_id "
    "JOIN states s ON s.id = p.state_id JOIN cities ci ON ci.id = p.city_id";
// Relies on the alias u from entry_tables and opens the WHERE clause, so callers add further
// conditions with AND. The joins there are inner: a supplier lacking a profile, catalogue, state
// or city does not appear at all.
const std::string live_supplier = " WHERE u.role = 'supplier' AND u.status = 'active' AND u.deleted_at IS NULL";

// Reads columns 0 to 8 of entry_columns by position, so the two must change together;
// supplier_page reads 9 to 12 itself. The id is the catalogue's, while supplier_id is the user's.
Json entry_json(const http::Context& ctx, db::Statement& row) {
  return {{"id", row.text(0)},       {"supplier_id", row.text(1)}, {"company_name", row.text(2)},
          {"category", row.text(3)}, {"state_ar", row.text(4)},    {"state_en", row.text(5)},
          {"city_ar", row.text(6)},  {"city_en", row.text(7)},     {"photo_url", file_url(ctx, row.optional_text(8))}};
}

http::Reply directory(http::Context& ctx) {
  const http::Paging paging = ctx.paging(12, 100);
  const std::string category = http::query_choice(ctx, "category", rules::enums::supplier_categories);
  const std::string state_id = ctx.query("state_id");
  const std::string city_id = ctx.query("city_id");
  // Only filters that were given add a condition. With state_id s1 and the other two empty, just
  // the comparison with f.state is appended.
  std::string where = live_supplier;
  if (!category.empty()) where += " AND p.category = f.category";
  if (!state_id.empty()) where += " AND p.state_id = f.state";
  if (!city_id.empty()) where += " AND p.city_id = f.city";
  // f is a single row holding the three filter values, so joining it multiplies nothing. It lets
  // both statements take the same three parameters whichever filters are in use; unused values are
  // simply not compared.
  const std::string from = "WITH f(category, state, city) AS (SELECT ?, ?, ?) SELECT ";
  // The count and the page share tables and conditions, so the total matches the rows. user_id
  // settles the order of equal company names; without it a supplier could show up on two pages or
  // on none.
  return http::paged_rows(
      ctx.db, paging, from + "count(*) FROM f, " + entry_tables + where,
      from + entry_columns + " FROM f, " + entry_tables + where + " ORDER BY p.company_name, p.user_id",
      [&](db::Statement& row) { return entry_json(ctx, row); }, category, state_id, city_id);
}

// Expects the order of product_columns. Column 5 is used twice: as the id an edit can send back,
// and as the path that shows the picture.
Json product_json(const http::Context& ctx, db::Statement& row) {
  return {{"id", row.text(0)},
          {"catalog_id", row.text(1)},
          {"name", row.text(2)},
          {"unit", row.text(3)},
          {"description", optional_json(row.optional_text(4))},
          {"image_file_id", optional_json(row.optional_text(5))},
          {"image_url", file_url(ctx, row.optional_text(5))}};
}
const std::string product_columns = "id, catalog_id, name, unit, description, image_file_id";

// Uses the same tables and conditions as the directory, so a supplier missing from the unfiltered
// list has no page either.
http::Reply supplier_page(http::Context& ctx) {
  // The id in the path is the supplier's user id, not the catalogue id that entry_json puts under
  // id.
  auto row = ctx.db.query("SELECT " + entry_columns + " FROM " + entry_tables + live_supplier + " AND p.user_id = ?",
                          ctx.param("id"));
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  Json page = entry_json(ctx, row);
  page["address"] = optional_json(row.optional_text(9));
  // years may be null, so that is tested before the number is read.
  page["years"] = row.is_null(10) ? Json(nullptr) : Json(row.integer(10));
  page["catalog"] = {
      {"id", row.text(0)}, {"title", row.text(11)}, {"description", optional_json(row.optional_text(12))}};
  Json products = Json::array();
  // Shows the newest 100 products at most, with id deciding between equal times: of 130 products
  // the 30 oldest are left out. The first statement is still on its row here, and its column 0
  // supplies the catalogue id.
  auto rows = ctx.db.query("SELECT " + product_columns +
                               " FROM products WHERE catalog_id = ? "
                               "ORDER BY created_at DESC, id LIMIT 100",
                           row.text(0));
  while (rows.step()) products.push_back(product_json(ctx, rows));
  page["products"] = std::move(products);
  return http::data(std::move(page));
}

// ---- catalogues ----

struct Catalog {
  std::string id;
  // The owner's user id, which refuse_unless_keeper compares with the acting user.
  std::string supplier_id;
};

// Leaves the error to the caller: an id from the path or query becomes a 404, one from a product's
// body an invalid field.
std::optional<Catalog> find_catalog(db::Connection& db, const std::string& id) {
  auto row = db.query("SELECT id, supplier_id FROM catalogs WHERE id = ?", id);
  if (!row.step()) return std::nullopt;
  return Catalog{row.text(0), row.text(1)};
}

// Nothing comes back for a supplier without a catalogue; both callers answer that with a 404.
std::optional<std::string> own_catalog_id(db::Connection& db, const std::string& supplier_id) {
  auto row = db.query("SELECT id FROM catalogs WHERE supplier_id = ?", supplier_id);
  return row.step() ? std::optional(row.text(0)) : std::nullopt;
}

// Staff edit every catalogue, a supplier its own. Catalogues are public, so
// another supplier is refused rather than told there is none.
void refuse_unless_keeper(const auth::User& user, const Catalog& catalog) {
  // Needs a catalogue already found, so callers settle the 404 first. Staff pass without the ids
  // being compared.
  if (!auth::is_staff(user) && catalog.supplier_id != user.id) throw http::Error(403, "FORBIDDEN");
}

// Holds the FROM clause and joins as well as the columns, so callers put SELECT in front and a
// WHERE behind. The LEFT JOIN keeps a catalogue whose supplier has no profile, and its
// company_name then falls back to the user's name.
const std::string catalog_columns =
    "c.id, c.title, c.description, COALESCE(p.company_name, u.name), c.supplier_id FROM catalogs c "
    "JOIN users u ON u.id = c.supplier_id LEFT JOIN supplier_profiles p ON p.user_id = c.supplier_id";

// Follows the column order of catalog_columns.
Json catalog_json(db::Statement& row) {
  return {{"id", row.text(0)},
          {"title", row.text(1)},
          {"description", optional_json(row.optional_text(2))},
          {"company_name", row.text(3)},
          {"supplier_id", row.text(4)}};
}

http::Reply catalogs(http::Context& ctx) {
  const auth::User& user = ctx.user();
  const http::Paging paging = ctx.paging(20, 100);
  const bool staff = auth::is_staff(user);
  // Staff see every catalogue, a supplier its own.
  const std::string where = " WHERE u.deleted_at IS NULL AND (? = '' OR c.supplier_id = ?)";
  // For staff the empty string makes the first half of the condition true for every row. A
  // supplier's id makes it false, leaving the comparison with supplier_id to decide. The value is
  // bound twice, once for each placeholder.
  const std::string who = staff ? std::string() : user.id;
  // The count wraps the full select, so it goes through the same joins and condition as the page.
  // The id breaks ties between equal names to keep pages steady.
  return http::paged_rows(ctx.db, paging, "SELECT count(*) FROM (SELECT " + catalog_columns + where + ")",
                          "SELECT " + catalog_columns + where + " ORDER BY COALESCE(p.company_name, u.name), c.id",
                          catalog_json, who, who);
}

http::Reply change_catalog(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::catalog());
  const auth::User& user = ctx.user();
  // The lookup, the keeper check, the write and the audit entry run in one transaction, so the
  // catalogue checked is the one changed.
  db::Transaction transaction(ctx.db);
  const auto catalog = find_catalog(ctx.db, ctx.param("id"));
  if (!catalog) throw http::Error(404, "NOT_FOUND");
  // Must stay ahead of the UPDATE, which filters by id alone and would change anyone's catalogue.
  refuse_unless_keeper(user, *catalog);
  // May be absent; the UPDATE then overwrites the old description with nothing, and the audit
  // entry shows null.
  const auto description = text_member(body, "description");
  ctx.db.run("UPDATE catalogs SET title = ?, description = ?, updated_at = ? WHERE id = ?",
             body.at("title").get<std::string>(), description, auth::unix_now(), catalog->id);
  if (auth::is_staff(user))
    platform::audit(ctx.db, user.id, "catalog.change", "catalog", catalog->id,
                    {{"title", body.at("title")}, {"description", optional_json(description)}});
  // Read again because company_name comes from joined tables and is in neither the body nor the
  // Catalog struct. The row was found above in this transaction, so the step is not checked.
  auto row = ctx.db.query("SELECT " + catalog_columns + " WHERE c.id = ?", catalog->id);
  row.step();
  Json record = catalog_json(row);
  transaction.commit();
  return http::data(std::move(record));
}

// ---- products ----

struct Product {
  std::string id;
  // Carries the owner along, so the keeper check needs no second query.
  Catalog catalog;
  // Kept so that check_image can let an edit leave the picture as it is.
  std::optional<std::string> image_file_id;
};

// Finds the product named in the path but does not judge who may touch it: callers must follow
// with refuse_unless_keeper. They call it inside their transaction, ahead of any write.
Product seen_product(http::Context& ctx) {
  auto row = ctx.db.query(
      "SELECT p.id, c.id, c.supplier_id, p.image_file_id FROM products p JOIN catalogs c ON c.id = p.catalog_id "
      "WHERE p.id = ?",
      ctx.param("id"));
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  return {row.text(0), {row.text(1), row.text(2)}, row.optional_text(3)};
}

// For a product known to exist, as the step is not checked: its callers have just inserted or
// updated the row.
Json product_record(const http::Context& ctx, const std::string& id) {
  auto row = ctx.db.query("SELECT " + product_columns + " FROM products WHERE id = ?", id);
  row.step();
  return product_json(ctx, row);
}

http::Reply products(http::Context& ctx) {
  const auth::User& user = ctx.user();
  const http::Paging paging = ctx.paging(20, 100);
  std::string catalog_id = ctx.query("catalog_id");
  if (!auth::is_staff(user)) {
    const auto own = own_catalog_id(ctx.db, user.id);
    // Has to stop here: an empty catalog_id would match every product in the condition below.
    if (!own) throw http::Error(404, "NOT_FOUND");
    if (!catalog_id.empty() && catalog_id != *own) throw http::Error(403, "FORBIDDEN");
    // From here the filter is the supplier's own catalogue, whether or not the query named it.
    catalog_id = *own;
  } else if (!catalog_id.empty() && !find_catalog(ctx.db, catalog_id)) {
    // Tells staff that the catalogue does not exist, instead of showing an empty page.
    throw http::Error(404, "NOT_FOUND");
  }
  // Staff without a catalogue see every product.
  const std::string where = " WHERE (? = '' OR catalog_id = ?)";
  // catalog_id fills both placeholders of the condition. Newest products come first, and id orders
  // those created in the same second.
  return http::paged_rows(
      ctx.db, paging, "SELECT count(*) FROM products" + where,
      "SELECT " + product_columns + " FROM products" + where + " ORDER BY created_at DESC, id DESC",
      [&](db::Statement& row) { return product_json(ctx, row); }, catalog_id, catalog_id);
}

// A picture the product may show: its current one, or a product picture
// uploaded by the acting user or by staff, so nobody shows another's upload.
void check_image(db::Connection& db, const auth::User& user, const std::optional<std::string>& file_id,
                 const std::optional<std::string>& current) {
  // Clearing the picture or keeping the current one needs no check, so even a file that would fail
  // below can stay.
  if (!file_id || file_id == current) return;
  const auto file = files::find_file(db, *file_id);
  bool fits = file && file->purpose == product_image_purpose;
  // The user's own upload is accepted at once. For another's, the owner's stored role decides:
  // admin or employee passes, while supplier or a missing user fails.
  if (fits && file->owner_id != user.id) {
    auto uploader = db.query("SELECT role FROM users WHERE id = ?", file->owner_id);
    fits = uploader.step() && (uploader.text(0) == "admin" || uploader.text(0) == "employee");
  }
  // One answer covers an unknown file, a wrong purpose and a foreign owner.
  if (!fits) http::refuse_field("image_file_id", "invalid_value");
}

// Takes the new values from the body, which must already be validated, since at() throws if name
// or unit is missing. A missing picture is recorded as null.
Json product_changes(const Json& body) {
  return {{"name", body.at("name")},
          {"unit", body.at("unit")},
          {"image_file_id", optional_json(text_member(body, "image_file_id"))}};
}

http::Reply create_product(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::product());
  const auth::User& user = ctx.user();
  const bool staff = auth::is_staff(user);
  const auto named = text_member(body, "catalog_id");
  db::Transaction transaction(ctx.db);
  std::string catalog_id;
  if (staff) {
    // named is dereferenced just below, so refuse_field must not return.
    if (!named) http::refuse_field("catalog_id", "required");
    if (!find_catalog(ctx.db, *named)) http::refuse_field("catalog_id", "invalid_value");
    catalog_id = *named;
  } else {
    const auto own = own_catalog_id(ctx.db, user.id);
    if (!own) throw http::Error(404, "NOT_FOUND");
    // Naming another supplier's catalogue is refused rather than quietly replaced by the
    // supplier's own.
    if (named && *named != *own) throw http::Error(403, "FORBIDDEN");
    catalog_id = *own;
  }
  const auto image = text_member(body, "image_file_id");
  // With no current picture to compare, a file that is named is always looked up.
  check_image(ctx.db, user, image, std::nullopt);
  const std::string id = db::new_id();
  // One reading serves both time columns, so a new product has equal created_at and updated_at.
  const auto now = auth::unix_now();
  ctx.db.run(
      "INSERT INTO products (id, catalog_id, name, unit, description, image_file_id, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      id, catalog_id, body.at("name").get<std::string>(), body.at("unit").get<std::string>(),
      text_member(body, "description"), image, now, now);
  if (staff) platform::audit(ctx.db, user.id, "product.create", "product", id, product_changes(body));
  // Read back inside the transaction, so the answer shows the stored row and a failure here comes
  // before the commit.
  Json record = product_record(ctx, id);
  transaction.commit();
  return http::data(std::move(record), 201);
}

http::Reply change_product(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::product());
  const auth::User& user = ctx.user();
  db::Transaction transaction(ctx.db);
  const Product product = seen_product(ctx);
  // Comes before the body is compared with the product, so another supplier gets the 403 and no
  // field errors.
  refuse_unless_keeper(user, product.catalog);
  // A product stays in its catalogue.
  if (const auto named = text_member(body, "catalog_id"); named && *named != product.catalog.id)
    http::refuse_field("catalog_id", "invalid_value");
  const auto image = text_member(body, "image_file_id");
  check_image(ctx.db, user, image, product.image_file_id);
  // Writes all four fields each time: leaving image_file_id or description out of the body clears
  // it. The catalogue is not among them.
  ctx.db.run("UPDATE products SET name = ?, unit = ?, description = ?, image_file_id = ?, updated_at = ? WHERE id = ?",
             body.at("name").get<std::string>(), body.at("unit").get<std::string>(), text_member(body, "description"),
             image, auth::unix_now(), product.id);
  if (auth::is_staff(user))
    platform::audit(ctx.db, user.id, "product.change", "product", product.id, product_changes(body));
  Json record = product_record(ctx, product.id);
  transaction.commit();
  return http::data(std::move(record));
}

http::Reply remove_product(http::Context& ctx) {
  const auth::User& user = ctx.user();
  db::Transaction transaction(ctx.db);
  // Read before the DELETE, because the ownership check and the audit entry both need the
  // catalogue, which cannot be looked up through the product afterwards.
  const Product product = seen_product(ctx);
  refuse_unless_keeper(user, product.catalog);
  ctx.db.run("DELETE FROM products WHERE id = ?", product.id);
  if (auth::is_staff(user))
    platform::audit(ctx.db, user.id, "product.delete", "product", product.id, {{"catalog_id", product.catalog.id}});
  transaction.commit();
  return http::no_content();
}

}  // namespace

void register_catalog_routes(http::Router& router) {
  router.get("/public/suppliers", http::access::anyone, directory);
  router.get("/public/suppliers/{id}", http::access::anyone, supplier_page);
  // The role list only opens the door: the handlers narrow a supplier to its own catalogue and
  // products.
  const auto keepers = http::access::roles({"admin", "employee", "supplier"});
  router.get("/catalogs", keepers, catalogs);
  router.patch("/catalogs/{id}", keepers, change_catalog);
  router.get("/products", keepers, products);
  router.post("/products", keepers, create_product);
  router.patch("/products/{id}", keepers, change_product);
  router.del("/products/{id}", keepers, remove_product);
}

}  // namespace dv::procurement

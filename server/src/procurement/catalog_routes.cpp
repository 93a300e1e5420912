// The supplier directory, catalogues and their products
// (server/docs/procurement.md).
#include "procurement/catalog_routes.hpp"

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/store.hpp"
#include "http/error.hpp"
#include "http/listing.hpp"
#include "platform/audit.hpp"
#include "platform/edit_versions.hpp"
#include "platform/records.hpp"
#include "platform/workflow.hpp"
#include "procurement/actions.hpp"
#include "procurement/catalog_records.hpp"
#include "procurement/records.hpp"
#include "procurement/suppliers.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"

namespace dv::procurement {
namespace {

using http::Json;
using http::text_member;

// ---- the directory ----

http::Reply directory(http::Context& ctx) {
  // Both filters other than category go on as the query gave them; only category is held to a
  // fixed set of choices.
  const http::Paging paging = ctx.paging(12, 100);
  const std::string category = http::query_choice(ctx, "category", rules::enums::supplier_categories);
  return http::paged_rows(ctx.db, paging, directory_sql(category, ctx.query("state_id"), ctx.query("city_id")),
                          [&](db::Statement& row) { return directory_entry_json(ctx, row); });
}

// An unknown id and a supplier who is not active give the same 404, since supplier_page_json
// returns nothing for either.
http::Reply supplier_page(http::Context& ctx) {
  auto page = supplier_page_json(ctx, ctx.param("id"));
  if (!page) throw http::Error(404, "NOT_FOUND");
  return http::data(std::move(*page));
}

// A catalogue and a product as staff's audit entries record them.
const platform::RecordTable audited_catalog{
    "catalogs", "catalog", "catalog", {{"title", platform::Column::value}, {"description", platform::Column::value}}};
// The list decides what audited_fields reads, so a product column left out here stays out of the
// entries. updated_at is not listed, which keeps the time of the write out of the recorded fields.
const platform::RecordTable audited_product{"products",
                                            "product",
                                            "product",
                                            {{"catalog_id", platform::Column::value},
                                             {"name", platform::Column::value},
                                             {"unit", platform::Column::value},
                                             {"description", platform::Column::value},
                                             {"image_file_id", platform::Column::value}}};

// The record as it is now, without its id: what the entry's changes list.
Json audited_fields(db::Connection& db, const platform::RecordTable& table, const std::string& id) {
  // The result is dereferenced without a check, so the row must exist: the change handlers pass a
  // record already found, and create_product calls this after its INSERT.
  Json fields = *platform::read_record(db, table, id);
  // The id reaches audit_changes as an argument of its own.
  fields.erase("id");
  return fields;
}

// ---- catalogues ----

http::Reply catalogs(http::Context& ctx) {
  const auth::User& user = ctx.user();
  const http::Paging paging = ctx.paging(20, 100);
  // Staff see every catalogue, a supplier its own.
  return http::paged_rows(ctx.db, paging, catalog_list_sql(auth::is_staff(user) ? std::string() : user.id),
                          catalog_json);
}

http::Reply change_catalog(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::catalog());
  // The callback receives the acting user and the catalogue ready to use, so it does no lookup of
  // its own. It returns nothing, unlike the one in remove_product, which hands back its reply.
  return platform::act<CatalogFlow>(ctx, KeeperAction::change, [&](const auth::User& user, const Catalog& catalog) {
    // Comes first, so a stale edit is refused before anything is written.
    platform::refuse_stale(ctx.db, "catalogs", catalog.id, body);
    // Must be read before the UPDATE; taken later, it would equal the second snapshot and the
    // entry would show no change.
    const Json before = audited_fields(ctx.db, audited_catalog, catalog.id);
    // Both fields are written on every edit: a body without a description does not keep the old
    // one.
    ctx.db.run("UPDATE catalogs SET title = ?, description = ?, updated_at = ? WHERE id = ?",
               body.at("title").get<std::string>(), text_member(body, "description"), auth::unix_now(), catalog.id);
    // Only staff edits are audited here; a supplier's change to its own catalogue adds no entry.
    if (auth::is_staff(user))
      platform::audit_changes(ctx.db, user.id, "catalog.change", audited_catalog.subject_type, catalog.id, before,
                              audited_fields(ctx.db, audited_catalog, catalog.id));
  });
}

// ---- products ----

http::Reply products(http::Context& ctx) {
  const auth::User& user = ctx.user();
  const http::Paging paging = ctx.paging(20, 100);
  std::string catalog_id = ctx.query("catalog_id");
  // For a supplier whose catalogue is c1, no catalog_id and c1 both list c1, while c2 is a 403.
  if (!auth::is_staff(user)) {
    const auto own = own_catalog_id(ctx.db, user.id);
    // Stops here because an empty catalog_id means every product to product_list_sql, so a
    // supplier must never reach it without one.
    if (!own) throw http::Error(404, "NOT_FOUND");
    if (!catalog_id.empty() && catalog_id != *own) throw http::Error(403, "FORBIDDEN");
    catalog_id = *own;
  } else if (!catalog_id.empty() && !find_catalog(ctx.db, catalog_id)) {
    // Without this lookup a mistyped id would look to staff like a catalogue with no products.
    throw http::Error(404, "NOT_FOUND");
  }
  // Staff without a catalogue see every product.
  return http::paged_rows(ctx.db, paging, product_list_sql(catalog_id),
                          [&](db::Statement& row) { return product_json(ctx, row); });
}

// A picture the product may show: its current one, or a product picture
// uploaded by the acting user or by staff, so nobody shows another's upload.
void check_image(db::Connection& db, const auth::User& user, const std::optional<std::string>& file_id,
                 const std::optional<std::string>& current) {
  // No file is fine, as a picture is optional. An unchanged one passes without a look at its
  // owner, so an edit of the name alone is not refused over a picture already in place.
  if (!file_id || file_id == current) return;
  const auto file = files::find_file(db, *file_id);
  bool fits = file && file->purpose == product_image_purpose;
  // The uploader's role matters only for someone else's file. If supplier s1 names a picture
  // uploaded by s2, the role is supplier and it is refused; one uploaded by an admin passes. An
  // owner with no users row is refused too.
  if (fits && file->owner_id != user.id) {
    auto uploader = db.query("SELECT role FROM users WHERE id = ?", file->owner_id);
    fits = uploader.step() && (uploader.text(0) == "admin" || uploader.text(0) == "employee");
  }
  // A missing file, a wrong purpose and a foreign upload all get the same answer, so the caller
  // does not learn which it was.
  if (!fits) http::refuse_field("image_file_id", "invalid_value");
}

http::Reply create_product(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::product());
  const auth::User& user = ctx.user();
  const bool staff = auth::is_staff(user);
  const auto named = text_member(body, "catalog_id");
  // Opened before the catalogue is looked up, so that the lookup, the INSERT, the audit entry and
  // the read of the answer share one transaction, committed last.
  db::Transaction transaction(ctx.db);
  std::string catalog_id;
  if (staff) {
    // Staff have no catalogue to fall back on, so they must name one. The lines below rely on
    // refuse_field not returning, as they dereference named.
    if (!named) http::refuse_field("catalog_id", "required");
    if (!find_catalog(ctx.db, *named)) http::refuse_field("catalog_id", "invalid_value");
    catalog_id = *named;
  } else {
    const auto own = own_catalog_id(ctx.db, user.id);
    if (!own) throw http::Error(404, "NOT_FOUND");
    // A supplier may leave catalog_id out, or repeat its own.
    if (named && *named != *own) throw http::Error(403, "FORBIDDEN");
    catalog_id = *own;
  }
  const auto image = text_member(body, "image_file_id");
  // A new product has no current picture, so any file named goes through the full check.
  check_image(ctx.db, user, image, std::nullopt);
  const std::string id = db::new_id();
  // Read once so that created_at and updated_at are equal in a new row.
  const auto now = auth::unix_now();
  ctx.db.run(
      "INSERT INTO products (id, catalog_id, name, unit, description, image_file_id, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      id, catalog_id, body.at("name").get<std::string>(), body.at("unit").get<std::string>(),
      text_member(body, "description"), image, now, now);
  // There is no earlier state, hence the null. The fields come from the stored row, so this has to
  // follow the INSERT.
  if (staff)
    platform::audit_changes(ctx.db, user.id, "product.create", audited_product.subject_type, id, nullptr,
                            audited_fields(ctx.db, audited_product, id));
  // Built before the commit, so an error while reading the record leaves the product uncommitted.
  Json record = product_record(ctx, id);
  transaction.commit();
  return http::data(std::move(record), 201);
}

http::Reply change_product(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::product());
  return platform::act<ProductFlow>(ctx, KeeperAction::change, [&](const auth::User& user, const Product& product) {
    platform::refuse_stale(ctx.db, "products", product.id, body);
    // A product stays in its catalogue.
    if (const auto named = text_member(body, "catalog_id"); named && *named != product.catalog.id)
      http::refuse_field("catalog_id", "invalid_value");
    const auto image = text_member(body, "image_file_id");
    // The current picture is passed along so that it may stay, whoever uploaded it.
    check_image(ctx.db, user, image, product.image_file_id);
    const Json before = audited_fields(ctx.db, audited_product, product.id);
    // The edit replaces all four fields: a body without image_file_id passes check_image and takes
    // the picture off the product.
    ctx.db.run(
        "UPDATE products SET name = ?, unit = ?, description = ?, image_file_id = ?, updated_at = ? WHERE id = ?",
        body.at("name").get<std::string>(), body.at("unit").get<std::string>(), text_member(body, "description"), image,
        auth::unix_now(), product.id);
    if (auth::is_staff(user))
      platform::audit_changes(ctx.db, user.id, "product.change", audited_product.subject_type, product.id, before,
                              audited_fields(ctx.db, audited_product, product.id));
  });
}

http::Reply remove_product(http::Context& ctx) {
  return platform::act<ProductFlow>(ctx, KeeperAction::remove, [&](const auth::User& user, const Product& product) {
    // The staff path hands over the audited columns and the acting user's id; a supplier's removal
    // is a plain DELETE with no entry.
    if (auth::is_staff(user))
      platform::delete_record(ctx.db, audited_product, product.id, user.id);
    else
      ctx.db.run("DELETE FROM products WHERE id = ?", product.id);
    // No record is left to show, so the callback supplies the empty reply itself.
    return http::no_content();
  });
}

}  // namespace

void register_catalog_routes(http::Router& router) {
  router.get("/public/suppliers", http::access::anyone, directory);
  router.get("/public/suppliers/{id}", http::access::anyone, supplier_page);
  // This admits by role alone. Which catalogue or product a supplier may touch is settled per
  // request.
  const auto keepers = http::access::roles({"admin", "employee", "supplier"});
  router.get("/catalogs", keepers, catalogs);
  router.patch("/catalogs/{id}", keepers, change_catalog);
  router.get("/products", keepers, products);
  router.post("/products", keepers, create_product);
  router.patch("/products/{id}", keepers, change_product);
  router.del("/products/{id}", keepers, remove_product);
}

}  // namespace dv::procurement

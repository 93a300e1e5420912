/*
 * Hooks the quote and catalogue endpoints into the router and decides when a supplier photo or
 * product image may be seen through a live lookup of the rows that use it.
 */
#include "procurement/routes.hpp"

#include "auth/secrets.hpp"
#include "files/signed_url.hpp"
#include "files/store.hpp"
#include "procurement/internal.hpp"
#include "procurement/suppliers.hpp"

namespace dv::procurement {

http::Json file_url(const http::Context& ctx, const std::optional<std::string>& file_id) {
  if (!file_id) return nullptr;
  // The path expires signed_url_seconds from now, so build it afresh for each reply instead of
  // storing it.
  return ctx.keys.file_urls.path(*file_id, auth::unix_now() + files::signed_url_seconds);
}

void register_routes(http::Router& router) {
  register_quote_routes(router);
  register_catalog_routes(router);
  // The directory and the catalogues are public: a picture in use is anyone's to see.
  files::let_see(product_image_purpose, [](db::Connection& db, const auth::User&, const files::StoredFile& file) {
    // A row means yes, whoever the user is; once no product names the file, this rule stops
    // granting it.
    return db.query("SELECT 1 FROM products WHERE image_file_id = ?", file.id).step();
  });
  files::let_see(supplier_photo_purpose, [](db::Connection& db, const auth::User&, const files::StoredFile& file) {
    return db.query("SELECT 1 FROM supplier_profiles WHERE photo_file_id = ?", file.id).step();
  });
}

}  // namespace dv::procurement

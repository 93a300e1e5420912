#include "content/routes.hpp"

#include "http/error.hpp"

namespace dv::content {
namespace {

using http::Json;

// An unpublished page is not public yet: answered like a missing one.
http::Reply page(http::Context& ctx) {
  auto row = ctx.db.query(
      "SELECT slug, title_ar, title_en, body_ar, body_en FROM content_pages WHERE slug = ? AND published",
      ctx.param("slug"));
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  return http::data({{"slug", row.text(0)},
                     {"title_ar", row.text(1)},
                     {"title_en", row.text(2)},
                     {"body_ar", row.text(3)},
                     {"body_en", row.text(4)}});
}

http::Reply faqs(http::Context& ctx) {
  auto rows = ctx.db.query(
      "SELECT id, question_ar, question_en, answer_ar, answer_en FROM faqs "
      "WHERE published ORDER BY sort, rowid");
  Json list = Json::array();
  while (rows.step()) {
    list.push_back({{"id", rows.text(0)},
                    {"question_ar", rows.text(1)},
                    {"question_en", rows.text(2)},
                    {"answer_ar", rows.text(3)},
                    {"answer_en", rows.text(4)}});
  }
  return http::data(std::move(list));
}

}  // namespace

void register_routes(http::Router& router) {
  router.get("/public/content/{slug}", http::access::anyone, page);
  router.get("/public/faqs", http::access::anyone, faqs);
}

}  // namespace dv::content

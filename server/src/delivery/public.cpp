// What a visitor may ask without signing in: the categories and their
// rates, a price estimate and a draft to continue after signing in.
#include "auth/secrets.hpp"
#include "auth/throttle.hpp"
#include "delivery/pricing.hpp"
#include "http/error.hpp"
#include "http/router.hpp"
#include "money/charges.hpp"
#include "rules/bodies.hpp"

namespace dv::delivery {
namespace {

using http::Json;

// Thirty days. This must stay longer than the counting window below, or the cleanup in save_draft
// would remove drafts that still count towards the limit.
constexpr std::int64_t draft_seconds = 30 * 24 * 60 * 60;
// Drafts are stored for anyone who asks: a bound per client address keeps
// a script from filling the database.
constexpr int drafts_per_address = 30;
constexpr std::int64_t draft_window_seconds = 60 * 60;

http::Reply categories(http::Context& ctx) { return http::data(categories_json(ctx.db)); }

// Uses the same price_of as a real order, so both give the same fee while the rates stay
// unchanged. Nothing is stored.
http::Reply estimate(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::delivery_estimate());
  const Price price = price_of(ctx.db, body);
  return http::data(
      {{"fee", money::amount_json(price.fee_cents)}, {"currency", "SDG"}, {"distance_km", price.distance_km}});
}

http::Reply save_draft(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::delivery_draft());
  const std::string address = ctx.client_address();
  const std::int64_t now = auth::unix_now();
  // The count, the cleanup and the insert share one transaction, and a refusal throws before the
  // commit is reached.
  db::Transaction transaction(ctx.db);
  {
    auto recent = ctx.db.query("SELECT count(*), MIN(created_at) FROM drafts WHERE address = ? AND created_at > ?",
                               address, now - draft_window_seconds);
    recent.step();
    // MIN over no rows is NULL; the current time then stands in for the oldest draft of the
    // window.
    const auto wait = auth::window_wait(recent.integer(0), recent.is_null(1) ? now : recent.integer(1),
                                        drafts_per_address, draft_window_seconds, now);
    if (wait > 0) throw http::too_many_attempts(wait, ctx.lang);
  }
  // Clears expired drafts of all addresses, not just this one. Reading does not depend on it, as
  // read_draft checks the expiry itself.
  ctx.db.run("DELETE FROM drafts WHERE expires_at <= ?", now);
  const std::string code = auth::random_token().substr(0, 16);
  ctx.db.run("INSERT INTO drafts (code, kind, data, address, created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?)", code,
             body.at("kind").get<std::string>(), body.at("data").dump(), address, now, now + draft_seconds);
  transaction.commit();
  return http::data({{"code", code}}, 201);
}

// An expired code and an unknown one get the same 404. Reading does not use the draft up, so it
// can be fetched again until it expires.
http::Reply read_draft(http::Context& ctx) {
  auto row =
      ctx.db.query("SELECT data FROM drafts WHERE code = ? AND expires_at > ?", ctx.param("code"), auth::unix_now());
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  // The text was written by dump in save_draft, so parsing gives back the same data.
  return http::data(Json::parse(row.text(0)));
}

}  // namespace

void register_public_routes(http::Router& router) {
  router.get("/public/delivery-categories", http::access::anyone, categories);
  router.post("/public/delivery-estimate", http::access::anyone, estimate);
  router.post("/public/drafts", http::access::anyone, save_draft);
  // The name in braces must match the one read_draft asks ctx.param for.
  router.get("/drafts/{code}", http::access::signed_in, read_draft);
}

}  // namespace dv::delivery

/*
 * Serves the signed-in user's own notifications: a page of them in the language of the request,
 * and the writes that mark one or all as read. The user id comes from the session context, not
 * from the path or body, and it limits what each handler can reach. Both writes run in a
 * transaction and touch only rows whose read_at is still null, so repeating a request keeps the
 * first reading time.
 */
#include "notifications/routes.hpp"

#include <charconv>
#include <cstdint>

#include "auth/secrets.hpp"
#include "http/error.hpp"

namespace dv::notifications {
namespace {

using http::Json;

// One line for the list and for desktop pop-ups: the title, then the body.
std::string text_of(std::string title, const std::string& body) {
  if (!body.empty()) title += ": " + body;
  return title;
}

http::Reply list(http::Context& ctx) {
  const std::string& user_id = ctx.user().id;
  const http::Paging paging = ctx.paging(20, 100);
  const bool en = ctx.lang == http::Lang::en;

  // Newest first by id, which grows with time, so notifications of the same second still have a
  // fixed order between pages.
  auto rows = ctx.db.query(
      "SELECT id, title_ar, title_en, body_ar, body_en, link, read_at IS NOT NULL, "
      "strftime('%Y-%m-%dT%H:%M:%SZ', created_at, 'unixepoch') "
      "FROM notifications WHERE user_id = ? ORDER BY id DESC LIMIT ? OFFSET ?",
      user_id, paging.per_page, static_cast<std::int64_t>(paging.offset()));
  Json data = Json::array();
  while (rows.step()) {
    data.push_back({{"id", rows.integer(0)},
                    {"text", en ? text_of(rows.text(2), rows.text(4)) : text_of(rows.text(1), rows.text(3))},
                    {"link", rows.text(5)},
                    {"read", rows.integer(6) != 0},
                    {"at", rows.text(7)}});
  }
  // A user without a row in notification_counts gets zero for both total and unread.
  auto counts = ctx.db.query("SELECT total, unread FROM notification_counts WHERE user_id = ?", user_id);
  const bool any = counts.step();
  return http::paged(std::move(data), any ? counts.integer(0) : 0, paging,
                     Json{{"unread", any ? counts.integer(1) : 0}});
}

// Another user's notification is answered like a missing one.
http::Reply mark_read(http::Context& ctx) {
  const std::string& text = ctx.param("id");
  std::int64_t id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The whole segment has to be a positive number: "12x" stops before the end, a number too large
  // for 64 bits sets the error, and "-3" parses but fails the last test.
  if (error != std::errc() || end != text.data() + text.size() || id <= 0) throw http::Error(404, "NOT_FOUND");

  const std::string& user_id = ctx.user().id;
  db::Transaction transaction(ctx.db);
  // The update below filters by id alone, so this check is what ties the row to the user. Both
  // share the transaction, and a throw here leaves before the commit.
  if (!ctx.db.query("SELECT 1 FROM notifications WHERE id = ? AND user_id = ?", id, user_id).step())
    throw http::Error(404, "NOT_FOUND");
  ctx.db.run("UPDATE notifications SET read_at = ? WHERE id = ? AND read_at IS NULL", auth::unix_now(), id);
  transaction.commit();
  return http::no_content();
}

http::Reply mark_all_read(http::Context& ctx) {
  db::Transaction transaction(ctx.db);
  ctx.db.run("UPDATE notifications SET read_at = ? WHERE user_id = ? AND read_at IS NULL", auth::unix_now(),
             ctx.user().id);
  transaction.commit();
  return http::no_content();
}

}  // namespace

void register_routes(http::Router& router) {
  router.get("/notifications", http::access::signed_in, list);
  router.post("/notifications/read-all", http::access::signed_in, mark_all_read);
  router.post("/notifications/{id}/read", http::access::signed_in, mark_read);
}

}  // namespace dv::notifications

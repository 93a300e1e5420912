/*
 * Turns the site's stored content into the JSON that answers carry. Team members and questions are
 * only described here, as column tables that the platform's record functions read and write;
 * pages, contact details and messages have their own queries. Each of those queries is paired with
 * code that takes its values by position, so a column added or moved must change in both. Nothing
 * here opens a transaction: change_page and change_contacts read before and after their update
 * inside their own.
 */
#include "content/records.hpp"

#include "content/routes.hpp"

#include <stdexcept>

#include "auth/secrets.hpp"
#include "files/signed_url.hpp"

namespace dv::content {

using http::Json;
using platform::Column;

// Defined with external linkage because routes.cpp names it too, even as a template argument.
// `photo_file_id` is the stored id alone; with_photo_url adds the address.
extern const platform::RecordTable team{"team_members",
                                        "team_member",
                                        "team",
                                        {{"name_ar", Column::value},
                                         {"name_en", Column::value},
                                         {"title_ar", Column::value},
                                         {"title_en", Column::value},
                                         {"sort", Column::value},
                                         {"published", Column::flag},
                                         {"photo_file_id", Column::value}}};

extern const platform::RecordTable faqs_table{"faqs",
                                              "faq",
                                              "faq",
                                              {{"question_ar", Column::value},
                                               {"question_en", Column::value},
                                               {"answer_ar", Column::value},
                                               {"answer_en", Column::value},
                                               {"sort", Column::value},
                                               {"published", Column::flag}}};

namespace {

// Page_json reads these by index: 0 is the slug, 6 the time as text (0 seconds gives
// 1970-01-01T00:00:00Z), 7 the version.
const std::string page_columns =
    "slug, title_ar, title_en, body_ar, body_en, published, strftime('%Y-%m-%dT%H:%M:%SZ', updated_at, 'unixepoch'), "
    "version";

// `published` becomes a JSON boolean because public_page reads it with get<bool>(), which throws
// on a number.
Json page_json(const db::Statement& row) {
  return {{"slug", row.text(0)},       {"title_ar", row.text(1)},  {"title_en", row.text(2)},
          {"body_ar", row.text(3)},    {"body_en", row.text(4)},   {"published", row.integer(5) != 0},
          {"updated_at", row.text(6)}, {"version", row.integer(7)}};
}

// For an unread message strftime gets NULL and gives NULL, which message_json turns into a JSON
// null.
const std::string message_columns =
    "id, name, phone, email, message, strftime('%Y-%m-%dT%H:%M:%SZ', created_at, 'unixepoch'), "
    "strftime('%Y-%m-%dT%H:%M:%SZ', read_at, 'unixepoch')";

}  // namespace

// ---- pages ----

std::optional<Json> find_page(db::Connection& db, const std::string& slug) {
  auto row = db.query("SELECT " + page_columns + " FROM content_pages WHERE slug = ?", slug);
  if (!row.step()) return std::nullopt;
  return page_json(row);
}

Json all_pages(db::Connection& db) {
  auto rows = db.query("SELECT " + page_columns + " FROM content_pages ORDER BY rowid");
  // Starts as an array so that no rows would answer [] and not null.
  Json list = Json::array();
  while (rows.step()) list.push_back(page_json(rows));
  return list;
}

// ---- team ----

Json photo_url(const http::Context& ctx, const Json& photo_file_id) {
  if (!photo_file_id.is_string()) return nullptr;
  // The expiry counts from this call, so the path is made afresh for each answer and never stored
  // with the member.
  return ctx.keys.file_urls.path(photo_file_id.get<std::string>(), auth::unix_now() + files::signed_url_seconds);
}

Json with_photo_url(const http::Context& ctx, Json member) {
  member["photo_url"] = photo_url(ctx, member["photo_file_id"]);
  return member;
}

// ---- contact details ----

Json contacts_json(db::Connection& db) {
  auto row = db.query("SELECT phones, email, address_ar, address_en, hours_ar, hours_en, version FROM contact_details");
  // The schema puts the single row in and change_contacts only updates it, so a missing row is a
  // broken database, not an empty answer.
  if (!row.step()) throw std::runtime_error("contact_details has no row");
  // Phones are kept as JSON text, written with dump(); the column's default '[]' parses to an
  // empty list.
  return {{"phones", Json::parse(row.text(0))},
          {"email", row.is_null(1) ? Json(nullptr) : Json(row.text(1))},
          {"address_ar", row.text(2)},
          {"address_en", row.text(3)},
          {"hours_ar", row.text(4)},
          {"hours_en", row.text(5)},
          {"version", row.integer(6)}};
}

// ---- messages ----

Json message_json(const db::Statement& row) {
  return {{"id", row.text(0)},
          {"name", row.text(1)},
          {"phone", row.text(2)},
          {"email", row.is_null(3) ? Json(nullptr) : Json(row.text(3))},
          {"message", row.text(4)},
          {"created_at", row.text(5)},
          {"read_at", row.is_null(6) ? Json(nullptr) : Json(row.text(6))}};
}

std::optional<Json> find_message(db::Connection& db, const std::string& id) {
  auto row = db.query("SELECT " + message_columns + " FROM contact_messages WHERE id = ?", id);
  if (!row.step()) return std::nullopt;
  return message_json(row);
}

// All messages, newest first; `unread` keeps those nobody has read yet.
http::ListSql<> message_list_sql(bool unread) {
  const std::string where = unread ? " WHERE read_at IS NULL" : "";
  // Both texts share `where`, so the total counts the same rows the pages go through. Messages
  // sent in the same second are ordered by rowid, which keeps the paging steady.
  return http::list_sql(
      "SELECT count(*) FROM contact_messages" + where,
      "SELECT " + message_columns + " FROM contact_messages" + where + " ORDER BY created_at DESC, rowid DESC");
}

std::int64_t count_messages(db::Connection& db, bool unread) { return http::count_of(db, message_list_sql(unread)); }

}  // namespace dv::content

#pragma once
// The site's content as stored and as answers show it: pages, team members,
// questions, the contact details and the contact form's messages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "db/database.hpp"
#include "http/context.hpp"
#include "http/listing.hpp"
#include "platform/records.hpp"

namespace dv::content {

// Team photos and other site pictures carry this purpose.
inline constexpr std::string_view photo_purpose = "content_image";

// ---- pages ----

std::optional<nlohmann::json> find_page(db::Connection& db, const std::string& slug);
nlohmann::json all_pages(db::Connection& db);

// ---- team and questions: plain records ----

extern const platform::RecordTable team;
inline constexpr std::string_view team_order = "sort, created_at, rowid";
extern const platform::RecordTable faqs_table;
inline constexpr std::string_view faq_order = "sort, created_at, rowid";

// A team member's photo as a signed path good for a few minutes; null for none.
nlohmann::json photo_url(const http::Context& ctx, const nlohmann::json& photo_file_id);
nlohmann::json with_photo_url(const http::Context& ctx, nlohmann::json member);

// ---- contact details ----

nlohmann::json contacts_json(db::Connection& db);

// ---- messages ----

std::optional<nlohmann::json> find_message(db::Connection& db, const std::string& id);
// GET /content/messages: every message, or the unread ones, newest first.
http::ListSql<> message_list_sql(bool unread);
nlohmann::json message_json(const db::Statement& row);

}  // namespace dv::content

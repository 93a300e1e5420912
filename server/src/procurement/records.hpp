#pragma once
// Quote requests as stored and as answers show them: the rules' view of one
// request, its detail, the list and the suppliers' quotes.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "db/database.hpp"
#include "http/listing.hpp"
#include "procurement/actions.hpp"

namespace dv::procurement {

// The audit's name for a quote request.
inline constexpr std::string_view subject_type = "quote_request";

// A text as an answer's member: null for none.
nlohmann::json optional_json(const std::optional<std::string>& value);

// The request as the rules see it for this actor, or nothing.
std::optional<Request> find_request(db::Connection& db, const Actor& actor, const std::string& id);

// The detail as `actor` sees it, with the actions the rules allow.
nlohmann::json detail_json(db::Connection& db, const Actor& actor, const Request& request);

// Every supplier's quote for the request, as staff compare them.
nlohmann::json quotes_of(db::Connection& db, const std::string& request_id);

// GET /quote-requests for this actor and status ("" for any), and one entry of it.
http::ListSql<std::string, std::string> request_list_sql(const Actor& actor, const std::string& status);
nlohmann::json list_entry_json(db::Connection& db, const Actor& actor, db::Statement& row);

}  // namespace dv::procurement

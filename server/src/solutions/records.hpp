#pragma once
// A solution request as the handlers read, write and answer it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "http/listing.hpp"
#include "platform/history.hpp"
#include "platform/status_moves.hpp"
#include "solutions/actions.hpp"

namespace dv::solutions {

inline constexpr std::string_view subject_type = "solution";
inline constexpr platform::HistoryTable history_table{"solution_history", "solution_id"};
inline constexpr platform::StatusTable statuses{"solutions", "SOLUTION_STATE", history_table};

struct Solution : SolutionState {
  std::string id;
  std::int64_t number = 0;
  std::optional<std::int64_t> offer_amount;  // cents
  std::string currency;
};
std::optional<Solution> find_solution(db::Connection& db, const std::string& id);

// The detail as `user` sees it; 404 when there is no such solution.
nlohmann::json detail_json(db::Connection& db, const auth::User& user, const std::string& id);

// GET /solution-requests: the user's solutions (staff: all) in `status` (""
// for any), newest first; list_entry() shapes a row for the user.
http::ListSql<std::string, std::string> solution_list_sql(const auth::User& user, const std::string& status);
nlohmann::json list_entry(const db::Statement& row, const auth::User& user);

// GET /solution-requests's total for this user and status ("" for any).
std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& status);

// Adds a checked request, `submitted` with its first history entry by
// `actor_id`, inside the caller's transaction.
Solution add_solution(db::Connection& db, const nlohmann::json& body, const std::string& organization_id,
                      const std::string& actor_id);

// The status and the offer ({amount in its currency, currency, note}, or
// null), as an offer's audit entry compares them before and after.
nlohmann::json offer_fields(db::Connection& db, const std::string& id);

// A changed offer replaces the old one whole, note included.
void set_offer(db::Connection& db, const std::string& id, std::int64_t amount, const std::string& currency,
               const std::optional<std::string>& note);

// The charge of an accepted offer, to the client.
void bill_offer(db::Connection& db, const Solution& solution);

// Shipments not yet delivered or cancelled, as "#1001, #1002".
std::string open_shipments(db::Connection& db, const std::string& solution_id);

}  // namespace dv::solutions

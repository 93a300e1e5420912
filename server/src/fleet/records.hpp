#pragma once
// A fleet request as the handlers, the seed and the tests read, change and
// answer it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "fleet/actions.hpp"
#include "fleet/periods.hpp"
#include "http/context.hpp"
#include "http/listing.hpp"
#include "platform/history.hpp"
#include "platform/status_moves.hpp"

namespace dv::fleet {

// The longest contract: the longest monthly booking.
inline constexpr std::int64_t longest_months = 24;

struct Request : RequestState {
  std::string id;
  std::int64_t number = 0;
  std::string vehicle_type;
  std::int64_t vehicle_count = 0;
  std::string start_date, end_date;  // days of use, both included
  bool with_driver = false;
  std::optional<std::string> currency;
  std::optional<std::int64_t> quoted_total;  // cents
};
std::optional<Request> find_request(db::Connection& db, const std::string& id);

inline constexpr platform::HistoryTable history_table{"fleet_history", "request_id"};
inline constexpr platform::StatusTable statuses{"fleet_requests", "FLEET_STATE", history_table};
inline constexpr std::string_view subject_type = "fleet_request";

// The detail as `user` sees it, its late periods counted at the business
// clock's now; 404 when there is no such request.
nlohmann::json detail_json(const http::Context& ctx, const auth::User& user, const std::string& id);

// GET /fleet-requests: the user's requests (staff: all) in `status` ("" for
// any), only those with a period unpaid past its due time at `now` when
// `overdue`, newest first; list_entry() shapes a row for the user.
http::ListSql<std::string, std::string, std::int64_t> request_list_sql(const auth::User& user,
                                                                       const std::string& status, bool overdue,
                                                                       std::int64_t now);
nlohmann::json list_entry(const db::Statement& row, const auth::User& user);

// GET /fleet-requests's total for this user, status ("" for any) and
// `overdue` (requests with a period unpaid past its due time at `now`).
std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& status, bool overdue,
                          std::int64_t now);

// Adds a checked request, `pending` with its first history entry by
// `actor_id`, inside the caller's transaction.
Request add_request(db::Connection& db, const nlohmann::json& body, const std::string& organization_id,
                    const std::string& actor_id);

// The listing vehicle types that serve a fleet type.
std::vector<std::string_view> serving_types(std::string_view fleet_type);

struct FreeVehicle {
  std::string id;
  std::string type;
  std::optional<std::int64_t> year;
  std::string city_ar, city_en;
  std::string plate;
  std::optional<std::string> owner;  // name; none for the company's
};
// The vehicles free for the whole contract that could serve the request, in
// listing type order, then by plate.
std::vector<FreeVehicle> free_vehicles(db::Connection& db, const Request& request, const Contract& contract);

// The free vehicles with their prices, as staff choose an offer from them.
nlohmann::json free_vehicles_json(db::Connection& db, const Request& request, const Contract& contract);

// The vehicle's plate, or its id when there is no such vehicle.
std::string plate_of(db::Connection& db, const std::string& vehicle_id);

// One vehicle of the current offer.
struct Match {
  std::string vehicle_id;
  std::string plate;
  std::string unit;
  std::int64_t price = 0;  // cents per unit
  bool offered = false;    // approved and listed now
};
std::vector<Match> matches_of(db::Connection& db, const std::string& request_id);

// The offer: its vehicles in order, each with its price, and its total in
// `currency`; clear_offer() takes it back whole.
void save_offer(db::Connection& db, const std::string& request_id, const std::vector<std::string>& vehicle_ids,
                const std::vector<Price>& prices, const std::string& currency, std::int64_t total);
void clear_offer(db::Connection& db, const std::string& request_id);

// What staff's moves change of a request, as their audit entries compare it
// before and after: the status and the offer (currency, total in its
// currency, and each offered vehicle's unit and price).
nlohmann::json audited_fields(db::Connection& db, const std::string& request_id);

// What an approval makes: one booking per offered vehicle, then one charge
// per payment period, oldest first.
struct Booked {
  std::vector<std::string> rentals;
  std::vector<std::string> charges;
  std::int64_t first_amount = 0;  // cents
  std::int64_t first_due = 0;     // unix seconds
};
// Books the offer's vehicles for the whole contract (`confirmed`, the
// match's unit and price, no charge of their own) and bills its periods,
// each due by due_at(), inside the caller's write transaction; the caller
// has checked the offer still holds.
Booked book_contract(db::Connection& db, const Request& request, std::int64_t approved_at, const std::string& actor_id);

// Late periods over every contract at `now`: unpaid (no receipt waiting) and
// due, of an approved request; the staff dashboard's count.
std::int64_t overdue_periods(db::Connection& db, std::int64_t now);

}  // namespace dv::fleet

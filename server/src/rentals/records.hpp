#pragma once
// A booking as the handlers and the unpaid sweep read, change and show it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "http/context.hpp"
#include "http/listing.hpp"
#include "platform/history.hpp"
#include "platform/status_moves.hpp"
#include "rentals/actions.hpp"

namespace dv::rentals {

struct Rental : RentalState {
  std::string id;
  std::int64_t number = 0;
  std::string vehicle_id;
  std::int64_t total = 0;
  std::optional<double> commission_percent;  // none: a company vehicle
  std::string currency;
  bool has_charge = false;
};
std::optional<Rental> find_rental(db::Connection& db, const std::string& id);

// Where a booking's status changes are kept, read back in its detail.
inline constexpr platform::HistoryTable history_table{"rental_history", "rental_id"};

// Every status change of a booking; the table keeps no updated_at.
inline constexpr platform::StatusTable statuses{
    .table = "rentals", .conflict_code = "RENTAL_STATE", .history = history_table, .stamps_updated_at = false};

// The bookings `user` may see, of `status` when not empty: the list's count
// and rows, and the row as `user` sees it.
using ListSql = http::ListSql<std::string, std::string>;
ListSql list_sql(const auth::User& user, const std::string& status);
nlohmann::json row_json(const db::Statement& row, const auth::User& user);
// The whole booking as the signed-in user sees it: the row, the detail
// fields, actions, charge and history.
nlohmann::json detail_json(const http::Context& ctx, const std::string& id);

// Ends the booking: cancelled with the reason, its charge ended (void
// unpaid, refund due when paid), the client (unless it acted) and the owner
// told. `actor_id` none: the platform.
void cancel(db::Connection& db, const Rental& rental, const std::optional<std::string>& reason,
            const std::optional<std::string>& actor_id);

// Cancels every `requested` booking past its payment deadline whose charge
// has no receipt waiting, in one write transaction; gives how many.
int cancel_unpaid(db::Connection& db, std::int64_t now);

inline constexpr std::string_view unpaid_reason = "unpaid_expired";

// Whether a booking that holds its vehicle (requested, confirmed or active)
// overlaps [start, end) of the vehicle; touching intervals do not overlap.
// The one overlap rule of bookings and fleet contracts.
bool vehicle_held(db::Connection& db, const std::string& vehicle_id, std::int64_t start, std::int64_t end);

// Hours a client has to pay after booking (`unpaid_hours`, 24 when unset).
int unpaid_hours(db::Connection& db);

// A booking to add, already checked; the rental commission in force now and
// the owner's net are fixed here (none for the company's vehicles).
struct NewRental {
  std::string vehicle_id;
  std::string organization_id;
  std::string status;
  std::string unit;
  std::int64_t duration = 0;
  std::int64_t start_at = 0, end_at = 0;
  bool with_driver = false;
  std::optional<std::string> notes;
  std::int64_t total = 0;
  std::string currency = "SDG";
  std::optional<std::int64_t> pay_by;  // none: no charge of its own
  std::optional<std::string> fleet_request_id;
  std::string created_by;
};
// Adds it with its first history entry (its status, by its creator); gives its id.
std::string add_rental(db::Connection& db, const NewRental& rental);

}  // namespace dv::rentals

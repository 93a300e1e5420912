#pragma once
// A vehicle as the handlers read, write and answer it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "http/context.hpp"
#include "http/listing.hpp"
#include "platform/status_moves.hpp"
#include "vehicles/actions.hpp"

namespace dv::vehicles {

inline constexpr std::string_view subject_type = "vehicle";
inline constexpr std::string_view photo_purpose = "vehicle_photo";
inline constexpr std::string_view licence_purpose = "vehicle_licence";

struct Vehicle : VehicleState {
  std::string id;
  std::string type;
  std::string plate;
  std::string photo_file_id;
  std::string licence_file_id;
};
std::optional<Vehicle> find_vehicle(db::Connection& db, const std::string& id);

// A vehicle's two states, each moved on its own.
inline constexpr platform::StatusTable approvals{
    .table = "vehicles", .conflict_code = "VEHICLE_STATE", .history = std::nullopt, .column = "approval"};
inline constexpr platform::StatusTable service_states{
    .table = "vehicles", .conflict_code = "VEHICLE_STATE", .history = std::nullopt, .column = "service_status"};

// The detail of a vehicle, the owner's phone included; 404 when there is none.
nlohmann::json record_json(const http::Context& ctx, const std::string& id);

// GET /vehicles: the user's vehicles (staff: all) in an approval state ("" for
// any) whose plate holds `search`, newest first; list_entry() shapes a row.
http::ListSql<std::string, std::string, std::string> vehicle_list_sql(const auth::User& user,
                                                                      const std::string& approval,
                                                                      const std::string& search);
nlohmann::json list_entry(const db::Statement& row);

// GET /vehicles's total for this user and approval state ("" for any).
std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& approval);

// An offered vehicle as anyone sees it, without plate, owner or any file but
// the photo; none when it is not approved and listed.
std::optional<nlohmann::json> public_json(const http::Context& ctx, const std::string& id);

// Whether `user_id` is an active organization or vehicle partner, who may own
// a vehicle staff create.
bool is_active_owner(db::Connection& db, const std::string& user_id);

// The checks of a vehicle body against what is stored (an active city, a
// free plate, files the user may attach); `current` is the vehicle changed,
// none for a new one.
void check_body(http::Context& ctx, const nlohmann::json& body, const Vehicle* current);

// Writes a checked body inside the caller's transaction: a new vehicle (its
// id back) or the vehicle's fields and prices.
std::string add_vehicle(db::Connection& db, const std::optional<std::string>& owner_id, const nlohmann::json& body);
void change_vehicle(db::Connection& db, const std::string& id, const nlohmann::json& body);

// What staff may change of a vehicle, as its audit entry compares it before
// and after: the body's fields, the approval, and the prices and driver
// prices in SDG by unit.
nlohmann::json audited_fields(db::Connection& db, const std::string& id);

// The reason of the last rejection: set by a rejection, cleared by an
// approval or a new review.
void set_rejection_reason(db::Connection& db, const std::string& id, const std::optional<std::string>& reason);

// An approval's driver prices ({unit: amount}): 422 when the vehicle has no
// driver or no price for a unit; set_driver_prices replaces them all.
void check_driver_prices(db::Connection& db, const std::string& id, const nlohmann::json& driver_prices);
void set_driver_prices(db::Connection& db, const std::string& id, const nlohmann::json& driver_prices);

}  // namespace dv::vehicles

/*
 * Sends the notices of a vehicle's review: to staff when one waits, to the owner once it is
 * decided. Each notice points to the vehicle through about() and carries the plate; a rejection
 * adds the reason.
 */
#include "vehicles/notices.hpp"

#include "notifications/notices.hpp"

namespace dv::vehicles {
namespace {

notifications::About about(const std::string& vehicle_id) { return {notifications::Kind::vehicle, vehicle_id}; }

void tell_owner(db::Connection& db, const Vehicle& vehicle, std::string_view key, notifications::Params params) {
  // For a company vehicle the call ends here without a notice or an error.
  if (vehicle.owner_id) notifications::tell(db, *vehicle.owner_id, key, about(vehicle.id), params);
}

}  // namespace

void tell_staff_to_review(db::Connection& db, const std::string& vehicle_id, const std::string& plate) {
  notifications::tell_staff(db, "vehicles.to_review", about(vehicle_id), {{"plate", plate}});
}

void tell_owner_approved(db::Connection& db, const Vehicle& vehicle) {
  tell_owner(db, vehicle, "vehicles.approved", {{"plate", vehicle.plate}});
}

void tell_owner_rejected(db::Connection& db, const Vehicle& vehicle, const std::string& reason) {
  tell_owner(db, vehicle, "vehicles.rejected", {{"plate", vehicle.plate}, {"reason", reason}});
}

}  // namespace dv::vehicles

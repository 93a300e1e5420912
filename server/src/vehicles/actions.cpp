#include "vehicles/actions.hpp"

namespace dv::vehicles {
namespace {

constexpr Refusal forbidden{403, "FORBIDDEN"};
constexpr Refusal wrong_state{409, "VEHICLE_STATE"};

}  // namespace

bool is_owner_role(std::string_view role) { return role == "organization" || role == "vehicle_partner"; }

bool may_see(const auth::User& user, const VehicleState& vehicle) {
  if (auth::is_staff(user)) return true;
  return is_owner_role(user.role) && vehicle.owner_id == user.id;
}

std::optional<Refusal> refusal(const auth::User& user, const VehicleState& vehicle, Action action) {
  const bool staff = auth::is_staff(user);
  switch (action) {
    case Action::change: return std::nullopt;
    case Action::approve:
    case Action::reject:
      if (!staff) return forbidden;
      return vehicle.approval == "rejected" ? std::optional(wrong_state) : std::nullopt;
    case Action::pause: return vehicle.service_status == "listed" ? std::nullopt : std::optional(wrong_state);
    case Action::resume: return vehicle.service_status == "paused" ? std::nullopt : std::optional(wrong_state);
  }
  return wrong_state;
}

}  // namespace dv::vehicles

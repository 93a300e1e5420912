/*
 * Decides who sees a vehicle and which action its state allows. The free functions hold the rules,
 * and the members of Flow hand them to the platform's workflow, with find and answer going to the
 * vehicle records. Nothing here changes a vehicle.
 */
#include "vehicles/actions.hpp"

#include "vehicles/records.hpp"

namespace dv::vehicles {
namespace {

constexpr platform::Refusal forbidden{403, "FORBIDDEN"};
constexpr platform::Refusal wrong_state{409, "VEHICLE_STATE"};

}  // namespace

bool is_owner_role(std::string_view role) { return role == "organization" || role == "vehicle_partner"; }

bool may_see(const auth::User& user, const VehicleState& vehicle) {
  if (auth::is_staff(user)) return true;
  // A company vehicle has an empty owner_id, which equals no user id, so only staff see it.
  return is_owner_role(user.role) && vehicle.owner_id == user.id;
}

std::optional<platform::Refusal> refusal(const auth::User& user, const VehicleState& vehicle, Action action) {
  const bool staff = auth::is_staff(user);
  switch (action) {
    case Action::change: return std::nullopt;
    case Action::approve:
    case Action::reject:
      if (!staff) return forbidden;
      // An approved vehicle can still be rejected; only a rejected one is closed to both
      // decisions.
      return vehicle.approval == "rejected" ? std::optional(wrong_state) : std::nullopt;
    // No role is checked for pause and resume: may_see has already narrowed the user to staff or
    // the owner.
    case Action::pause: return vehicle.service_status == "listed" ? std::nullopt : std::optional(wrong_state);
    case Action::resume: return vehicle.service_status == "paused" ? std::nullopt : std::optional(wrong_state);
  }
  // Reached only by a value outside the enum, which is refused.
  return wrong_state;
}

auth::User Flow::actor_of(http::Context& ctx) { return ctx.user(); }

std::optional<Vehicle> Flow::find(http::Context& ctx, const auth::User&, const std::string& id) {
  return find_vehicle(ctx.db, id);
}

bool Flow::may_see(const auth::User& actor, const Vehicle& vehicle) { return vehicles::may_see(actor, vehicle); }

std::optional<platform::Refusal> Flow::refusal(http::Context&, const auth::User& actor, const Vehicle& vehicle,
                                               Action action) {
  return vehicles::refusal(actor, vehicle, action);
}

nlohmann::json Flow::answer(http::Context& ctx, const auth::User&, const std::string& id) {
  return record_json(ctx, id);
}

}  // namespace dv::vehicles

#pragma once
// Who may do what with a vehicle, in which state (server/docs/vehicles.md).
// Every action asks refusal() before it writes, so the rule lives here once.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "http/context.hpp"
#include "platform/workflow.hpp"

namespace dv::vehicles {

enum class Action { change, approve, reject, pause, resume };

// What of a vehicle the rules look at.
struct VehicleState {
  std::optional<std::string> owner_id;  // none: the company's
  std::string approval;
  std::string service_status;
};

bool is_owner_role(std::string_view role);  // organization or vehicle partner
bool may_see(const auth::User& user, const VehicleState& vehicle);

// Nothing when the user may take the action now; call only for a vehicle the
// user may see (others are not found).
std::optional<platform::Refusal> refusal(const auth::User& user, const VehicleState& vehicle, Action action);

struct Vehicle;  // records.hpp

// The vehicle workflow for platform::seen and platform::act.
struct Flow {
  using Record = Vehicle;
  using Actor = auth::User;
  using Action = vehicles::Action;
  static auth::User actor_of(http::Context& ctx);
  static std::optional<Vehicle> find(http::Context& ctx, const auth::User& actor, const std::string& id);
  static bool may_see(const auth::User& actor, const Vehicle& vehicle);
  static std::optional<platform::Refusal> refusal(http::Context& ctx, const auth::User& actor, const Vehicle& vehicle,
                                                  Action action);
  static nlohmann::json answer(http::Context& ctx, const auth::User& actor, const std::string& id);
};

}  // namespace dv::vehicles

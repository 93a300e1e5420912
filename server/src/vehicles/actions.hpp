#pragma once
// Who may do what with a vehicle, in which state (server/docs/vehicles.md).
// Every handler asks refusal() before it writes, so the rule lives here once.
#include <optional>
#include <string>
#include <string_view>

#include "auth/users.hpp"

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

struct Refusal {
  int status;
  const char* code;
};
// Nothing when the user may take the action now; call only for a vehicle the
// user may see (others are not found).
std::optional<Refusal> refusal(const auth::User& user, const VehicleState& vehicle, Action action);

}  // namespace dv::vehicles

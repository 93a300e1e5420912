#pragma once
// Who may do what with a solution request, in which status
// (server/docs/solutions.md). The handlers refuse with refusal()'s answer
// and the detail's `actions` lists exactly what it allows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/users.hpp"

namespace dv::solutions {

// In the order a detail lists them. A decline is judged as `accept`: the
// client answers the offer either way.
enum class Action { price, offer, accept, add_delivery, add_quote_request, start, complete };
inline constexpr Action all_actions[] = {
    Action::price, Action::offer,   Action::accept, Action::add_delivery, Action::add_quote_request,
    Action::start, Action::complete};
std::string_view name_of(Action action);

// What of a solution the rules look at.
struct SolutionState {
  std::string status;
  std::string organization_id;  // the client
};

bool is_client(const auth::User& user, const SolutionState& solution);
bool may_see(const auth::User& user, const SolutionState& solution);

struct Refusal {
  int status;
  const char* code;
};
// Nothing when the user may take the action now; call only for a solution
// the user may see (others are not found).
std::optional<Refusal> refusal(const auth::User& user, const SolutionState& solution, Action action);
std::vector<std::string> allowed_actions(const auth::User& user, const SolutionState& solution);

}  // namespace dv::solutions

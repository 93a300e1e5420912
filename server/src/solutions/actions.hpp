#pragma once
// Who may do what with a solution request, in which status
// (server/docs/solutions.md). The handlers refuse with refusal()'s answer
// and the detail's `actions` lists exactly what it allows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "http/context.hpp"
#include "platform/workflow.hpp"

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

// Nothing when the user may take the action now; call only for a solution
// the user may see (others are not found).
std::optional<platform::Refusal> refusal(const auth::User& user, const SolutionState& solution, Action action);
std::vector<std::string> allowed_actions(const auth::User& user, const SolutionState& solution);

struct Solution;  // records.hpp

// The solution workflow for platform::seen and platform::act.
struct Flow {
  using Record = Solution;
  using Actor = auth::User;
  using Action = solutions::Action;
  static auth::User actor_of(http::Context& ctx);
  static std::optional<Solution> find(http::Context& ctx, const auth::User& actor, const std::string& id);
  static bool may_see(const auth::User& actor, const Solution& solution);
  static std::optional<platform::Refusal> refusal(http::Context& ctx, const auth::User& actor, const Solution& solution,
                                                  Action action);
  static nlohmann::json answer(http::Context& ctx, const auth::User& actor, const std::string& id);
};

}  // namespace dv::solutions

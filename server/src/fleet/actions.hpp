#pragma once
// Who may do what with a fleet request, in which status
// (server/docs/fleet.md). The handlers refuse with refusal()'s answer and
// the detail's `actions` lists exactly what it allows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "http/context.hpp"
#include "platform/workflow.hpp"

namespace dv::fleet {

// `approve` also stands for the rejection: both answer the offer.
enum class Action { take, offer, not_found, approve };
inline constexpr Action all_actions[] = {Action::take, Action::offer, Action::not_found, Action::approve};
std::string_view name_of(Action action);

// What of a request the rules look at.
struct RequestState {
  std::string status;
  std::string organization_id;  // the client
};

bool is_client(const auth::User& user, const RequestState& request);
bool may_see(const auth::User& user, const RequestState& request);

// Nothing when the user may take the action now; call only for a request
// the user may see (others are not found).
std::optional<platform::Refusal> refusal(const auth::User& user, const RequestState& request, Action action);
std::vector<std::string> allowed_actions(const auth::User& user, const RequestState& request);

struct Request;  // records.hpp

// The fleet request workflow for platform::seen and platform::act.
struct Flow {
  using Record = Request;
  using Actor = auth::User;
  using Action = fleet::Action;
  static auth::User actor_of(http::Context& ctx);
  static std::optional<Request> find(http::Context& ctx, const auth::User& actor, const std::string& id);
  static bool may_see(const auth::User& actor, const Request& request);
  static std::optional<platform::Refusal> refusal(http::Context& ctx, const auth::User& actor, const Request& request,
                                                  Action action);
  static nlohmann::json answer(http::Context& ctx, const auth::User& actor, const std::string& id);
};

}  // namespace dv::fleet

#include "fleet/actions.hpp"

namespace dv::fleet {
namespace {

constexpr Refusal forbidden{403, "FORBIDDEN"};
constexpr Refusal wrong_state{409, "FLEET_STATE"};

bool may_ever(const auth::User& user, const RequestState& request, Action action) {
  if (auth::is_staff(user)) return true;
  // The client answers its offer; the search is the staff's.
  return action == Action::approve && is_client(user, request);
}

bool in_status(const RequestState& request, Action action) {
  const std::string_view status = request.status;
  switch (action) {
    case Action::take: return status == "pending" || status == "not_found";
    case Action::offer:
    case Action::not_found: return status == "processing" || status == "found";
    case Action::approve: return status == "found";
  }
  return false;
}

}  // namespace

std::string_view name_of(Action action) {
  switch (action) {
    case Action::take: return "take";
    case Action::offer: return "offer";
    case Action::not_found: return "not_found";
    case Action::approve: return "approve";
  }
  return "";
}

bool is_client(const auth::User& user, const RequestState& request) {
  return user.role == "organization" && user.id == request.organization_id;
}

bool may_see(const auth::User& user, const RequestState& request) {
  return auth::is_staff(user) || is_client(user, request);
}

std::optional<Refusal> refusal(const auth::User& user, const RequestState& request, Action action) {
  if (!may_ever(user, request, action)) return forbidden;
  if (!in_status(request, action)) return wrong_state;
  return std::nullopt;
}

std::vector<std::string> allowed_actions(const auth::User& user, const RequestState& request) {
  std::vector<std::string> names;
  for (Action action : all_actions)
    if (!refusal(user, request, action)) names.emplace_back(name_of(action));
  return names;
}

}  // namespace dv::fleet

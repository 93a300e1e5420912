/*
 * Decides which action a user may take on a fleet request, from the user's role, the request's
 * client and its status. refusal() asks first whether the user could ever take the action and then
 * whether the status admits it. allowed_actions() runs that same check over every action, so what
 * a detail lists and what a handler enforces cannot differ. The Flow members hand these rules, the
 * lookup and the detail answer to the platform's workflow.
 */
#include "fleet/actions.hpp"

#include "fleet/records.hpp"

namespace dv::fleet {
namespace {

constexpr platform::Refusal forbidden{403, "FORBIDDEN"};
constexpr platform::Refusal wrong_state{409, "FLEET_STATE"};

bool may_ever(const auth::User& user, const RequestState& request, Action action) {
  if (auth::is_staff(user)) return true;
  // The client answers its offer; the search is the staff's.
  return action == Action::approve && is_client(user, request);
}

// A request set to `not_found` can be taken up again, and an offer can be replaced while it still
// waits in `found`. A status named in no case allows nothing.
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

std::optional<platform::Refusal> refusal(const auth::User& user, const RequestState& request, Action action) {
  // Role comes before status: a client trying `take` on a `processing` request gets 403 FORBIDDEN,
  // not 409 FLEET_STATE.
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

auth::User Flow::actor_of(http::Context& ctx) { return ctx.user(); }

std::optional<Request> Flow::find(http::Context& ctx, const auth::User&, const std::string& id) {
  return find_request(ctx.db, id);
}

// The `fleet::` is needed: inside the member a plain may_see() would find the member itself and
// recurse without end. The same holds for refusal() below.
bool Flow::may_see(const auth::User& actor, const Request& request) { return fleet::may_see(actor, request); }

std::optional<platform::Refusal> Flow::refusal(http::Context&, const auth::User& actor, const Request& request,
                                               Action action) {
  return fleet::refusal(actor, request, action);
}

nlohmann::json Flow::answer(http::Context& ctx, const auth::User& actor, const std::string& id) {
  return detail_json(ctx, actor, id);
}

}  // namespace dv::fleet

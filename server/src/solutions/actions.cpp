/*
 * Decides which steps a user may take on a solution, from the user's role and the solution's
 * status. refusal() is the single judge: allowed_actions runs it over the whole action list, and
 * Flow hands the same answer to the platform's workflow code, so what a detail offers and what a
 * handler accepts stay in step.
 */
#include "solutions/actions.hpp"

#include "solutions/records.hpp"

namespace dv::solutions {
namespace {

constexpr platform::Refusal forbidden{403, "FORBIDDEN"};
constexpr platform::Refusal wrong_state{409, "SOLUTION_STATE"};

bool may_ever(const auth::User& user, const SolutionState& solution, Action action) {
  if (auth::is_staff(user)) return true;
  // Staff record a client's phone answer; the client may give it itself.
  return action == Action::accept && is_client(user, solution);
}

bool in_status(const SolutionState& solution, Action action) {
  const std::string_view status = solution.status;
  switch (action) {
    case Action::price: return status == "submitted";
    // Still allowed once offered, so staff can replace an offer the client hasn't accepted.
    case Action::offer: return status == "pricing" || status == "offered";
    case Action::accept: return status == "offered";
    case Action::add_delivery:
    case Action::complete:
      // Shipments go to drivers at once, so only once the client has paid and the work began.
      return status == "in_progress";
    case Action::add_quote_request:
      return status == "pricing" || status == "offered" || status == "accepted" || status == "payment_confirmed" ||
             status == "in_progress";
    case Action::start: return status == "payment_confirmed";
  }
  // Reached only by a value outside the enum, which is refused.
  return false;
}

}  // namespace

std::string_view name_of(Action action) {
  switch (action) {
    case Action::price: return "price";
    case Action::offer: return "offer";
    case Action::accept: return "accept";
    case Action::add_delivery: return "add_delivery";
    case Action::add_quote_request: return "add_quote_request";
    case Action::start: return "start";
    case Action::complete: return "complete";
  }
  return "";
}

bool is_client(const auth::User& user, const SolutionState& solution) {
  return user.role == "organization" && user.id == solution.organization_id;
}

bool may_see(const auth::User& user, const SolutionState& solution) {
  return auth::is_staff(user) || is_client(user, solution);
}

// The order decides the answer: while the status is "pricing", a client asking to price gets 403,
// but one accepting too early gets 409.
std::optional<platform::Refusal> refusal(const auth::User& user, const SolutionState& solution, Action action) {
  if (!may_ever(user, solution, action)) return forbidden;
  if (!in_status(solution, action)) return wrong_state;
  return std::nullopt;
}

// Keeps the order of all_actions. In "offered", staff get offer, accept and add_quote_request; the
// client gets only accept.
std::vector<std::string> allowed_actions(const auth::User& user, const SolutionState& solution) {
  std::vector<std::string> names;
  for (Action action : all_actions)
    if (!refusal(user, solution, action)) names.emplace_back(name_of(action));
  return names;
}

auth::User Flow::actor_of(http::Context& ctx) { return ctx.user(); }

std::optional<Solution> Flow::find(http::Context& ctx, const auth::User&, const std::string& id) {
  return find_solution(ctx.db, id);
}

// The solutions:: prefix is needed: inside Flow the bare name finds this member, not the free
// function.
bool Flow::may_see(const auth::User& actor, const Solution& solution) { return solutions::may_see(actor, solution); }

std::optional<platform::Refusal> Flow::refusal(http::Context&, const auth::User& actor, const Solution& solution,
                                               Action action) {
  return solutions::refusal(actor, solution, action);
}

nlohmann::json Flow::answer(http::Context& ctx, const auth::User& actor, const std::string& id) {
  return detail_json(ctx.db, actor, id);
}

}  // namespace dv::solutions

#pragma once
// Staff actions on accounts: whom a staff member may act on, which roles
// they may create, and the status moves with the statuses each starts from.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "http/context.hpp"
#include "platform/workflow.hpp"

namespace dv::users {

enum class Action { approve, reject, suspend, reset_password, change };

struct MoveRule {
  std::string_view action;             // the audit word after "user."
  std::vector<std::string_view> from;  // statuses the move starts from
  std::string_view to;
};
// The status move of approve, reject and suspend; none for the other actions.
const MoveRule* move_rule(Action action);

// 403 SELF_ACTION on one's own account; 403 FORBIDDEN for an employee on a
// staff account; 409 USER_STATE for a move the account's status does not
// start. Admins act on every other account.
std::optional<platform::Refusal> refusal(const auth::User& actor, const auth::User& target, Action action);

// Admins create any role staff may create; employees only customer roles.
bool may_create(const auth::User& actor, std::string_view role);

// 16 characters from the system's random source, over an alphabet without
// look-alikes (no 0/O, 1/l/I), so it can be read out over the phone.
std::string temporary_password();

// The account of the path, for staff: erased ones are not found.
struct AccountFlow {
  using Record = auth::User;
  using Actor = auth::User;
  using Action = users::Action;
  static const auth::User& actor_of(http::Context& ctx) { return ctx.user(); }
  static std::optional<auth::User> find(http::Context& ctx, const Actor& actor, const std::string& id);
  static bool may_see(const Actor&, const auth::User&) { return true; }
  // Also 409 LAST_ADMIN for suspending the last active admin, judged in
  // the action's transaction.
  static std::optional<platform::Refusal> refusal(http::Context& ctx, const Actor& actor, const auth::User& target,
                                                  Action action);
  static nlohmann::json answer(http::Context& ctx, const Actor& actor, const std::string& id);
};

}  // namespace dv::users

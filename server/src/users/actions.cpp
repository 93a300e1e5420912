#include "users/actions.hpp"

#include <algorithm>
#include <cstdint>

#include <sodium.h>

#include "users/records.hpp"

namespace dv::users {

const MoveRule* move_rule(Action action) {
  static const MoveRule approve{"approve", {"pending", "suspended", "rejected"}, "active"};
  static const MoveRule reject{"reject", {"pending"}, "rejected"};
  static const MoveRule suspend{"suspend", {"active"}, "suspended"};
  switch (action) {
    case Action::approve: return &approve;
    case Action::reject: return &reject;
    case Action::suspend: return &suspend;
    case Action::reset_password:
    case Action::change: break;
  }
  return nullptr;
}

std::optional<platform::Refusal> refusal(const auth::User& actor, const auth::User& target, Action action) {
  if (actor.id == target.id) return platform::Refusal{403, "SELF_ACTION"};
  if (actor.role != "admin" && auth::is_staff(target)) return platform::Refusal{403, "FORBIDDEN"};
  if (const MoveRule* rule = move_rule(action);
      rule && std::find(rule->from.begin(), rule->from.end(), target.status) == rule->from.end())
    return platform::Refusal{409, "USER_STATE"};
  return std::nullopt;
}

bool may_create(const auth::User& actor, std::string_view role) {
  return actor.role == "admin" || (role != "admin" && role != "employee");
}

std::string temporary_password() {
  static constexpr std::string_view alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
  std::string password;
  for (int i = 0; i < 16; ++i) password += alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))];
  return password;
}

std::optional<auth::User> AccountFlow::find(http::Context& ctx, const Actor&, const std::string& id) {
  return auth::find_user(ctx.db, id);
}

std::optional<platform::Refusal> AccountFlow::refusal(http::Context& ctx, const Actor& actor, const auth::User& target,
                                                      Action action) {
  if (auto refused = users::refusal(actor, target, action)) return refused;
  if (action == Action::suspend && auth::is_last_active_admin(ctx.db, target))
    return platform::Refusal{409, "LAST_ADMIN"};
  return std::nullopt;
}

nlohmann::json AccountFlow::answer(http::Context& ctx, const Actor&, const std::string& id) {
  return account_record(ctx.db, id);
}

}  // namespace dv::users

#pragma once
// Staff actions on accounts: whom a staff member may act on, which roles
// they may create, and the status moves with the statuses each starts from.
#include <string>
#include <string_view>
#include <vector>

#include "auth/users.hpp"

namespace dv::users {

enum class Move { approve, reject, suspend };

struct MoveRule {
  std::string_view action;             // the audit word after "user."
  std::vector<std::string_view> from;  // statuses the move starts from
  std::string_view to;
};
const MoveRule& rule_of(Move move);

// 403 SELF_ACTION on one's own account; 403 FORBIDDEN for an employee on a
// staff account. Admins act on every other account.
void refuse_unless_may_manage(const auth::User& actor, const auth::User& target);

// Admins create any role staff may create; employees only customer roles.
bool may_create(const auth::User& actor, std::string_view role);

// 16 characters from the system's random source, over an alphabet without
// look-alikes (no 0/O, 1/l/I), so it can be read out over the phone.
std::string temporary_password();

}  // namespace dv::users

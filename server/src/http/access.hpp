#pragma once
// Who may call a route. The router checks it before the handler runs:
// 401 when a sign-in is needed and missing, 403 ACCOUNT_INACTIVE when the
// account is not active and confirmed, 403 FORBIDDEN for another role.
#include <string>
#include <vector>

#include "rules/enums.hpp"

namespace dv::http {

struct Access {
  enum class Who { anyone, signed_in, active } who = Who::anyone;
  std::vector<std::string> roles;  // empty: any role
};

namespace access {
inline const Access anyone{Access::Who::anyone, {}};
inline const Access signed_in{Access::Who::signed_in, {}};  // any state, verified or not
inline const Access active{Access::Who::active, {}};        // any role, active and confirmed
inline const Access staff{Access::Who::active, {rules::enums::staff_roles.begin(), rules::enums::staff_roles.end()}};
inline const Access admin{Access::Who::active, {"admin"}};
inline Access roles(std::vector<std::string> roles) { return {Access::Who::active, std::move(roles)}; }
}  // namespace access

}  // namespace dv::http

#pragma once
// A staff member's changes to their own account go to the audit log like
// every other staff action, in the change's transaction. Secrets never do.
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "db/database.hpp"

namespace dv::account {

// Call after the change with the account as it was before it: audits, for
// staff only, the account's own fields that changed as [before, after]
// (an erased account only as "deleted"), with `secrets` such as
// {"password": "changed"} added as given. A change of nothing writes nothing.
void audit_own_change(db::Connection& db, const auth::User& before, std::string_view action,
                      const nlohmann::json& secrets = nlohmann::json::object());

}  // namespace dv::account

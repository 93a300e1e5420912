#pragma once
// Whom the users area tells of a staff action on an account.
#include <string>

#include "db/database.hpp"
#include "users/actions.hpp"

namespace dv::users {

// The account's owner, of a status move; `reason` staff's, for reject and suspend.
void tell_moved(db::Connection& db, const std::string& user_id, Action move, const std::string& reason);

}  // namespace dv::users

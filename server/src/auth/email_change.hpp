#pragma once
// Changing an account's e-mail address. The new address waits as the
// pending one until a link mailed to it is used; until then the account
// keeps answering to its old address, which is told of the request. So a
// stolen session cannot quietly move the account to another mailbox, and
// the owner can stop it by setting a new password (which voids the link).
#include <string>
#include <string_view>

#include "auth/users.hpp"
#include "db/database.hpp"

namespace dv::auth {

// Makes `email` the pending address: voids the confirmation links mailed
// before, mails one to it and tells the current address.
void request_email_change(db::Connection& db, const User& user, const std::string& email, std::string_view origin);

// Confirms the address a confirmation link was mailed to, which becomes the
// user's confirmed address; false, changing nothing, when another account
// has taken it in the meantime.
bool confirm_email(db::Connection& db, const std::string& user_id, const std::string& email);

}  // namespace dv::auth

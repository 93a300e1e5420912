#include "users/notices.hpp"

#include "notifications/notices.hpp"

namespace dv::users {

void tell_moved(db::Connection& db, const std::string& user_id, Action move, const std::string& reason) {
  const notifications::About account{notifications::Kind::account, ""};
  if (move == Action::approve)
    notifications::tell(db, user_id, "users.approved", account);
  else
    notifications::tell(db, user_id, move == Action::reject ? "users.rejected" : "users.suspended", account,
                        {{"reason", reason}});
}

}  // namespace dv::users

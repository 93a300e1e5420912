#include "account/password_check.hpp"

#include "auth/hashing_gate.hpp"
#include "auth/throttle.hpp"
#include "auth/users.hpp"
#include "http/error.hpp"

namespace dv::account {

PasswordCheck::PasswordCheck(http::Context& ctx, std::string email) : ctx_(ctx), email_(std::move(email)) {
  if (const auto wait = auth::count_password_check(ctx_.db, email_, ctx_.client_address()); wait > 0)
    throw http::too_many_attempts(wait, ctx_.lang);
}

bool PasswordCheck::matches(const std::optional<std::string>& user_id, std::string_view password) {
  // Refused here, the check stays counted: a client that fires checks at once is hammering.
  auto pass = auth::hashing_gate().enter(email_, ctx_.client_address());
  if (!pass) throw http::too_many_attempts(1, ctx_.lang);
  return auth::password_is(ctx_.db, user_id, password);
}

void PasswordCheck::passed() { auth::forgive_password_check(ctx_.db, email_, ctx_.client_address()); }

}  // namespace dv::account

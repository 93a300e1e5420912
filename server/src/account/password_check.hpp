#pragma once
// A password check made for a client, wherever a password is asked for.
// Refused at once (429) when the e-mail address or the client address has
// reached its limit, or already has a check hashing (the hashing gate);
// otherwise counted before the slow hash, and withdrawn from the failure
// counts only once everything it had to prove held (passed()).
#include <optional>
#include <string>
#include <string_view>

#include "http/context.hpp"

namespace dv::account {

class PasswordCheck {
 public:
  PasswordCheck(http::Context& ctx, std::string email);
  // Compares in the same time whether or not there is a user.
  bool matches(const std::optional<std::string>& user_id, std::string_view password);
  void passed();

 private:
  http::Context& ctx_;
  std::string email_;
};

}  // namespace dv::account

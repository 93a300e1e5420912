#include "users/actions.hpp"

#include <cstdint>

#include <sodium.h>

#include "http/error.hpp"

namespace dv::users {

const MoveRule& rule_of(Move move) {
  static const MoveRule approve{"approve", {"pending", "suspended", "rejected"}, "active"};
  static const MoveRule reject{"reject", {"pending"}, "rejected"};
  static const MoveRule suspend{"suspend", {"active"}, "suspended"};
  switch (move) {
    case Move::approve: return approve;
    case Move::reject: return reject;
    case Move::suspend: break;
  }
  return suspend;
}

void refuse_unless_may_manage(const auth::User& actor, const auth::User& target) {
  if (actor.id == target.id) throw http::Error(403, "SELF_ACTION");
  if (actor.role != "admin" && auth::is_staff(target)) throw http::Error(403, "FORBIDDEN");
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

}  // namespace dv::users

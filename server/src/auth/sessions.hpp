#pragma once
// Sessions: a family of refresh tokens, each used once. Access tokens live
// 15 minutes; every renewal replaces the refresh token, and presenting a
// replaced one again revokes the whole family. Tokens are kept hashed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "auth/users.hpp"
#include "db/database.hpp"

namespace dv::auth {

inline constexpr std::int64_t access_token_seconds = 15 * 60;
inline constexpr std::int64_t refresh_token_seconds = 30 * 24 * 3600;

struct Principal {
  User user;
  std::string session_id;
};

struct Tokens {
  std::string access_token;
  std::string refresh_token;
};

Tokens start_session(db::Connection& db, const std::string& user_id);

// The user and session of a live access token.
std::optional<Principal> authenticate(db::Connection& db, std::string_view access_token);

struct Renewed {
  Tokens tokens;
  User user;
};
// New tokens and the user of a live refresh token; nothing when it is unknown, expired,
// revoked or already replaced (the last also revokes its family).
std::optional<Renewed> renew(db::Connection& db, std::string_view refresh_token);

void revoke_by_refresh_token(db::Connection& db, std::string_view refresh_token);
void revoke_session(db::Connection& db, const std::string& session_id);
void revoke_all_sessions(db::Connection& db, const std::string& user_id);

}  // namespace dv::auth

#pragma once
// Slows down password guessing. Every password check is counted before it
// runs, so checks sent together cannot all slip under a limit while the
// first are still hashing; one that passes is then withdrawn from the
// failure counts. Limits hold over a sliding window; once one is reached,
// further checks are refused until the oldest counted one leaves it.
#include <cstdint>
#include <string>

#include "db/database.hpp"

namespace dv::auth {

inline constexpr int failures_per_email = 5;
inline constexpr int failures_per_address = 20;
// Every check from one client address, right or wrong: each costs a slow
// hash, and each sign-in leaves a session behind.
inline constexpr int checks_per_address_window = 60;
inline constexpr std::int64_t failure_window_seconds = 15 * 60;

// The wait of a limit on events within a sliding window that ends now:
// given how many fell in it and when the oldest did, the seconds until that
// oldest leaves it (at least 1) once the limit is reached; 0 below it.
std::int64_t window_wait(std::int64_t count, std::int64_t oldest, int limit, std::int64_t window_seconds,
                         std::int64_t now);

// Counts a password check for the e-mail address and client address and
// gives 0; or, counting nothing, the seconds to wait when a limit is reached.
std::int64_t count_password_check(db::Connection& db, const std::string& email, const std::string& address);
// The check counted for them passed: it is no longer a failure.
void forgive_password_check(db::Connection& db, const std::string& email, const std::string& address);
// Forgets every failure counted for the e-mail address.
void clear_sign_in_failures(db::Connection& db, const std::string& email);

}  // namespace dv::auth

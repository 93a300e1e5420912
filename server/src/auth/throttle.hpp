#pragma once
// Slows down password guessing: after too many failed sign-ins for one
// e-mail address or from one client address within a window, further
// attempts are refused until the oldest failure leaves the window.
#include <cstdint>
#include <string>

#include "db/database.hpp"

namespace dv::auth {

inline constexpr int failures_per_email = 5;
inline constexpr int failures_per_address = 20;
inline constexpr std::int64_t failure_window_seconds = 15 * 60;

// The wait of a limit on events within a sliding window that ends now:
// given how many fell in it and when the oldest did, the seconds until that
// oldest leaves it (at least 1) once the limit is reached; 0 below it.
std::int64_t window_wait(std::int64_t count, std::int64_t oldest, int limit, std::int64_t window_seconds,
                         std::int64_t now);

// Seconds until another attempt is allowed; 0 when allowed now.
std::int64_t sign_in_wait(db::Connection& db, const std::string& email, const std::string& address);
void record_sign_in_failure(db::Connection& db, const std::string& email, const std::string& address);
void clear_sign_in_failures(db::Connection& db, const std::string& email);

}  // namespace dv::auth

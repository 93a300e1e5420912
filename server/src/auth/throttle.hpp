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

// Seconds until another attempt is allowed; 0 when allowed now.
std::int64_t sign_in_wait(db::Connection& db, const std::string& email, const std::string& address);
void record_sign_in_failure(db::Connection& db, const std::string& email, const std::string& address);
void clear_sign_in_failures(db::Connection& db, const std::string& email);

}  // namespace dv::auth

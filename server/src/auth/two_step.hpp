#pragma once
// A user's two-step sign-in: set up (a new key waits for its first code),
// confirmed (the key becomes the user's), checked at sign-in, turned off.
#include <cstdint>
#include <string>
#include <string_view>

#include "auth/key_box.hpp"
#include "db/database.hpp"

namespace dv::auth {

// Makes and keeps a new pending key; gives it as base32 for the user's app.
std::string start_two_step(db::Connection& db, const KeyBox& box, const std::string& user_id);
// Turns two-step sign-in on when the code fits the pending key, which spends
// the code; false otherwise.
bool confirm_two_step(db::Connection& db, const KeyBox& box, const std::string& user_id, std::string_view code,
                      std::int64_t now);
// True when the code fits the user's key and is newer than the last code
// accepted here, which it then becomes: a code works once (RFC 6238, 5.2).
bool accept_two_step_code(db::Connection& db, const KeyBox& box, const std::string& user_id, std::string_view code,
                          std::int64_t now);
bool has_pending_two_step(db::Connection& db, const std::string& user_id);
void turn_off_two_step(db::Connection& db, const std::string& user_id);

}  // namespace dv::auth

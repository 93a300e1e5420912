#pragma once
// Links e-mailed to confirm an address or set a new password: single-use,
// expiring, kept only as hashes. The console reads the token from the
// fragment after its route:
//   {console origin}/#/{ar|en}/verify-email#{token}
//   {console origin}/#/{ar|en}/reset-password#{token}
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "auth/users.hpp"
#include "db/database.hpp"

namespace dv::auth {

enum class LinkPurpose { verify, reset };

inline constexpr std::int64_t verify_link_seconds = 48 * 3600;
inline constexpr std::int64_t reset_link_seconds = 3600;
// Links of one purpose mailed to one account per hour, so the form cannot
// be used to flood someone's inbox.
inline constexpr int links_per_hour = 5;

std::string console_link(std::string_view origin, std::string_view lang, std::string_view route,
                         std::string_view token);

// Seconds until another link of this purpose may be mailed to the user; 0 now.
std::int64_t link_wait(db::Connection& db, const std::string& user_id, LinkPurpose purpose);

// Makes a link and mails it in the user's language: a reset link to the
// user's address, a confirmation link to the address waiting for it (the
// pending one when a change waits, else the current one).
void send_link_mail(db::Connection& db, const User& user, LinkPurpose purpose, std::string_view origin);

struct UsedLink {
  std::string user_id;
  std::string email;  // the address it was mailed to
};
// Marks the link used and gives what it was for, when the link is live,
// unused, of this purpose, and its address is still the user's: for a
// reset the current one, for a confirmation the current or the pending one.
std::optional<UsedLink> use_link(db::Connection& db, LinkPurpose purpose, std::string_view token);

// Ends the user's links not yet used (of one purpose, or all). They still
// count towards the hourly limit.
void void_links(db::Connection& db, const std::string& user_id, std::optional<LinkPurpose> purpose = std::nullopt);

}  // namespace dv::auth

#pragma once
// Argon2id password hashes (libsodium's self-describing hash strings).
#include <string>
#include <string_view>

namespace dv::auth {

std::string hash_password(std::string_view password);
bool password_matches(std::string_view hash, std::string_view password);

// Tests hash with the smallest cost so that seeding every fixture stays
// quick; the server always uses the interactive cost.
enum class HashCost { interactive, minimal };
void set_hash_cost(HashCost cost);

}  // namespace dv::auth

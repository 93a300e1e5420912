#pragma once
// Random tokens given to clients, the hashes under which they are kept, and
// the server's own keys.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace dv::auth {

void init_crypto();  // once at start, before any of the below

std::string random_token();                      // 256 random bits, base64url
std::string token_hash(std::string_view token);  // SHA-256, hex
std::int64_t unix_now();
// Today in Khartoum (UTC+2, no daylight saving), YYYY-MM-DD.
std::string khartoum_today();

// A 32-byte server key kept in its own file (owner read/write only), made at
// first use; uses racing to make it all get the one complete key.
using ServerKey = std::array<unsigned char, 32>;
ServerKey server_key(const std::filesystem::path& file);

}  // namespace dv::auth

#pragma once
// Random tokens given to clients and the hashes under which they are kept.
#include <cstdint>
#include <string>
#include <string_view>

namespace dv::auth {

void init_crypto();  // once at start, before any of the below

std::string random_token();                  // 256 random bits, base64url
std::string token_hash(std::string_view token);  // SHA-256, hex
std::int64_t unix_now();

}  // namespace dv::auth

#pragma once
// Two-step codes: TOTP (RFC 6238) with HMAC-SHA1, 6 digits, 30-second
// steps, accepting one step either side for clock drift.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dv::auth {

std::string new_totp_key();  // 160 random bits as base32 (32 characters)
std::string totp_code(std::string_view base32_key, std::int64_t unix_time);
// The 30-second step (unix_time / 30) the code belongs to, when it is the
// code of the current step or of one next to it; nothing otherwise.
std::optional<std::int64_t> totp_step(std::string_view base32_key, std::string_view code, std::int64_t unix_time);
// The authenticator link, "otpauth://totp/Dunvelo:{email}?secret=...&issuer=Dunvelo".
std::string totp_uri(std::string_view base32_key, std::string_view account);

std::string base32_encode(std::string_view bytes);
std::string base32_decode(std::string_view text);  // ignores spaces and '='; case-insensitive

}  // namespace dv::auth

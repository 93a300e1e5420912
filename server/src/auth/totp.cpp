/*
 * Computes time-based codes from a base32 key: the key is decoded, the time divided into 30-second
 * counters, and a counter run through HMAC-SHA1 and cut to six digits. totp_code gives one such
 * code. totp_step compares a given code with three neighbouring counters and reports which one
 * fitted, so that a caller can refuse reuse.
 */
#include "auth/totp.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sodium.h>

#include <cstdio>
#include <stdexcept>

namespace dv::auth {
namespace {

constexpr char kBase32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::int64_t kStep = 30;

std::string code_for_counter(const std::string& key, std::uint64_t counter) {
  unsigned char message[8];
  // The HMAC input is the counter as eight big-endian bytes, so the loop fills them from the end.
  for (int i = 7; i >= 0; --i, counter >>= 8) message[i] = static_cast<unsigned char>(counter & 0xff);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), message, sizeof message, digest, &length))
    throw std::runtime_error("HMAC-SHA1 failed");
  // The low four bits of the last byte pick an offset from 0 to 15; four bytes from there still
  // fit in SHA-1's 20.
  const int offset = digest[length - 1] & 0x0f;
  const std::uint32_t binary = (static_cast<std::uint32_t>(digest[offset] & 0x7f) << 24) |
                               (static_cast<std::uint32_t>(digest[offset + 1]) << 16) |
                               (static_cast<std::uint32_t>(digest[offset + 2]) << 8) | digest[offset + 3];
  char code[7];
  // Leading zeros are kept: 1000042 gives "000042".
  std::snprintf(code, sizeof code, "%06u", binary % 1000000);
  return code;
}

std::string url_encode(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@')
      out += static_cast<char>(c);
    else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

}  // namespace

std::string base32_encode(std::string_view bytes) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (unsigned char byte : bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      out += kBase32[(buffer >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  // The single byte 0x66 gives 01100, then 110 filled up to 11000, so "MY" without any '='.
  if (bits > 0) out += kBase32[(buffer << (5 - bits)) & 31];
  return out;
}

std::string base32_decode(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == ' ' || c == '=') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const char* at = std::char_traits<char>::find(kBase32, 32, c);
    if (!at) throw std::invalid_argument("not base32");
    buffer = (buffer << 5) | static_cast<unsigned>(at - kBase32);
    bits += 5;
    if (bits >= 8) {
      out += static_cast<char>((buffer >> (bits - 8)) & 0xff);
      bits -= 8;
    }
  }
  // Fewer than eight leftover bits are dropped as padding.
  return out;
}

std::string new_totp_key() {
  unsigned char bytes[20];
  randombytes_buf(bytes, sizeof bytes);
  return base32_encode(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

std::string totp_code(std::string_view base32_key, std::int64_t unix_time) {
  return code_for_counter(base32_decode(base32_key), static_cast<std::uint64_t>(unix_time / kStep));
}

std::optional<std::int64_t> totp_step(std::string_view base32_key, std::string_view code, std::int64_t unix_time) {
  // The comparison below reads six bytes of code, so other lengths must stop here.
  if (code.size() != 6) return std::nullopt;
  const auto key = base32_decode(base32_key);
  const std::int64_t counter = unix_time / kStep;
  std::optional<std::int64_t> matched;
  // At time 95 the counter is 3, so steps 2, 3 and 4 are tried.
  for (std::int64_t step = counter - 1; step <= counter + 1; ++step) {  // every step compared: no early exit
    const auto expected = code_for_counter(key, static_cast<std::uint64_t>(step));
    // The comparison stands first in the condition so that it still runs after a match.
    if (sodium_memcmp(expected.data(), code.data(), 6) == 0 && !matched) matched = step;
  }
  return matched;
}

std::string totp_uri(std::string_view base32_key, std::string_view account) {
  // The digits and period given here must agree with code_for_counter and kStep.
  return "otpauth://totp/Dunvelo:" + url_encode(account) + "?secret=" + std::string(base32_key) +
         "&issuer=Dunvelo&algorithm=SHA1&digits=6&period=30";
}

}  // namespace dv::auth

/*
 * Supplies random tokens, their hashes, clock readings and server key files. A token leaves as
 * text, and token_hash() gives the fixed form under which it is stored and looked up. server_key()
 * has create_key() make the file if there is none and then reads the key back from disk, so a
 * caller that lost the race to create it still returns the winner's key.
 */
#include "auth/secrets.hpp"

#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace dv::auth {
namespace {

// Written whole to a private temporary file, then linked into place: link()
// fails when the key exists, so no one ever reads a key half written.
void create_key(const std::filesystem::path& file) {
  if (std::filesystem::exists(file)) return;
  // mkstemp() fills in the six X in place; staying beside the target keeps both names on one file
  // system, as link() requires.
  std::string temporary = file.string() + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());  // mode 0600
  if (fd < 0) throw std::runtime_error("cannot create key file: " + file.string());
  ServerKey key;
  randombytes_buf(key.data(), key.size());
  // A short write counts as a failure, so a partial key is not linked.
  bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  // The bytes are flushed before the key gets its final name, so a crash should not leave that
  // name on an incomplete file.
  written = ::fsync(fd) == 0 && written;
  ::close(fd);
  sodium_memzero(key.data(), key.size());
  // EEXIST means another caller made the key first, which is as good as success.
  const bool linked = written && (::link(temporary.c_str(), file.c_str()) == 0 || errno == EEXIST);
  ::unlink(temporary.c_str());
  if (!linked) throw std::runtime_error("cannot write key file: " + file.string());
}

}  // namespace

void init_crypto() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

std::string random_token() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  // 32 bytes become 43 characters without padding, plus the NUL.
  char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return text;
}

std::string token_hash(std::string_view token) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  char hex[sizeof digest * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

std::int64_t unix_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string khartoum_today() {
  // Shifting the clock and formatting it as UTC gives the local date: 22:30 UTC on 31 March
  // becomes 00:30 on 1 April.
  const std::time_t now = static_cast<std::time_t>(unix_now() + 2 * 60 * 60);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[11];
  std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
  return date;
}

ServerKey server_key(const std::filesystem::path& file) {
  // sodium_init() may be called again after init_crypto(); it then returns 1, not an error.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  create_key(file);
  ServerKey key{};
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(key.data()), key.size());
  if (in.gcount() != static_cast<std::streamsize>(key.size()))
    throw std::runtime_error("key file is damaged: " + file.string());
  return key;
}

}  // namespace dv::auth

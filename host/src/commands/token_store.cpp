/*
 * Keeps the token in the platform's credential store, converting between UTF-8 and UTF-16LE on the
 * way. Writing and clearing check the name limits first and return an error text, while reading
 * turns every reported failure into "no token". Buffers holding the token here are zeroed on
 * leaving scope.
 */
#include "commands/token_store.hpp"

#include <sodium.h>

#include "commands/utf16.hpp"

namespace dv::commands {

namespace {

constexpr const char* kUserName = "refresh-token";
constexpr std::size_t kUserNameLimit = 513;
constexpr std::size_t kTargetNameLimit = 32767;
constexpr std::size_t kCommentLimit = 256;

// Zeroes a temporary copy of the token before it is freed.
template <typename Buffer>
struct Wiped {
  // A reference, so the guard must be declared after its buffer: it is then destroyed first, while
  // the memory still exists. It wipes the size the buffer has at that moment.
  Buffer& buffer;
  ~Wiped() { sodium_memzero(buffer.data(), buffer.size()); }
};
template <typename Buffer>
Wiped(Buffer&) -> Wiped<Buffer>;  // spelled out for compilers without aggregate deduction

}  // namespace

std::string too_long_text(const std::string& attribute, std::size_t limit) {
  return "Attribute '" + attribute + "' is longer than platform limit of " + std::to_string(limit) + " chars";
}

std::string store_error_text(std::uint32_t code) {
  namespace e = platform::store_error;
  switch (code) {
    case e::no_such_logon_session:
      return "Couldn't access platform secure storage: Windows ERROR_NO_SUCH_LOGON_SESSION";
    case e::bad_username: return "Platform secure storage failure: Windows ERROR_BAD_USERNAME";
    case e::invalid_flags: return "Platform secure storage failure: Windows ERROR_INVALID_FLAGS";
    case e::invalid_parameter: return "Platform secure storage failure: Windows ERROR_INVALID_PARAMETER";
    default: return "Platform secure storage failure: Windows error code " + std::to_string(code);
  }
}

TokenStore::TokenStore(platform::CredentialStore& store, std::string app_id, std::string comment)
    : store_(store), app_id_(std::move(app_id)), comment_(std::move(comment)) {}

// For app id "demo" this gives "refresh-token.demo". Changing either part makes tokens stored
// earlier unreachable.
std::string TokenStore::target_name() const { return std::string(kUserName) + "." + app_id_; }

std::optional<std::string> TokenStore::check_entry() const {
  if (utf16_length(kUserName) > kUserNameLimit) return too_long_text("user", kUserNameLimit);
  if (utf16_length(target_name()) > kTargetNameLimit) return too_long_text("target", kTargetNameLimit);
  if (utf16_length(comment_) > kCommentLimit) return too_long_text("comment", kCommentLimit);
  return std::nullopt;
}

std::optional<std::string> TokenStore::read() {
  if (check_entry()) return std::nullopt;
  std::vector<std::uint8_t> secret;
  // Set up before the read, so the secret is wiped on both the failure and the success path.
  Wiped wipe_secret{secret};
  if (store_.read(target_name(), secret) != platform::store_error::none) return std::nullopt;
  return utf16le_to_utf8(secret);
}

std::optional<std::string> TokenStore::write(std::string value) {
  Wiped wipe_value{value};
  if (auto error = check_entry()) return error;
  auto secret = utf8_to_utf16le(value);
  // Text that cannot be converted is reported like a parameter error from the store, without
  // calling it.
  if (!secret) return store_error_text(platform::store_error::invalid_parameter);
  Wiped wipe_secret{*secret};
  // The limit counts bytes, not characters: 1280 ASCII characters take 2560 bytes and fit, 1281
  // take 2562 and are refused.
  if (secret->size() > kSecretLimitBytes) return too_long_text("password encoded as UTF-16", kSecretLimitBytes);
  const auto code = store_.write({target_name(), kUserName, *secret, comment_});
  if (code != platform::store_error::none) return store_error_text(code);
  return std::nullopt;
}

std::optional<std::string> TokenStore::clear() {
  if (auto error = check_entry()) return error;
  const auto code = store_.remove(target_name());
  // A credential that is already gone counts as cleared, so clearing twice succeeds.
  if (code == platform::store_error::none || code == platform::store_error::not_found) return std::nullopt;
  return store_error_text(code);
}

}  // namespace dv::commands

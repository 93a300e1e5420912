#pragma once
// The refresh token in the credential store: a generic credential whose
// secret is the token as UTF-16LE, at most 2560 bytes.
#include <optional>
#include <string>

#include "platform/credential_store.hpp"

namespace dv::commands {

class TokenStore {
 public:
  static constexpr std::size_t kSecretLimitBytes = 2560;

  // `comment` names the storing component and its version.
  TokenStore(platform::CredentialStore& store, std::string app_id, std::string comment);

  // The stored token; nullopt on any failure.
  std::optional<std::string> read();
  // nullopt on success, else the error text for the console.
  std::optional<std::string> write(std::string value);
  std::optional<std::string> clear();

  std::string target_name() const;

 private:
  // Error text when a name breaks the store's limits.
  std::optional<std::string> check_entry() const;

  platform::CredentialStore& store_;
  std::string app_id_;
  std::string comment_;
};

// "Attribute '<attribute>' is longer than platform limit of <limit> chars"
std::string too_long_text(const std::string& attribute, std::size_t limit);
// The console's text for a failure code of the credential store.
std::string store_error_text(std::uint32_t code);

}  // namespace dv::commands

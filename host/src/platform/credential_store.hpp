#pragma once
// Generic credentials in the user's credential store, shaped after the
// Windows Credential Manager so a Windows backend maps each call 1:1.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dv::platform {

// Results are Windows system error codes (0 = success). Other backends map
// their failures onto these so the core keeps one set of texts.
namespace store_error {
inline constexpr std::uint32_t none = 0;
inline constexpr std::uint32_t invalid_parameter = 87;        // ERROR_INVALID_PARAMETER
inline constexpr std::uint32_t invalid_flags = 1004;          // ERROR_INVALID_FLAGS
inline constexpr std::uint32_t not_found = 1168;              // ERROR_NOT_FOUND
inline constexpr std::uint32_t no_such_logon_session = 1312;  // store unreachable
inline constexpr std::uint32_t bad_username = 2202;           // ERROR_BAD_USERNAME
}  // namespace store_error

struct GenericCredential {
  std::string target_name;               // UTF-8
  std::string user_name;                 // UTF-8
  std::span<const std::uint8_t> secret;  // opaque blob, stored as given
  std::string comment;                   // UTF-8
  // Always: type generic, persistence enterprise, no flags/attributes/alias.
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // Creates or replaces the credential with the same target name.
  virtual std::uint32_t write(const GenericCredential& credential) = 0;
  // Fills `secret` with the stored blob; not_found when there is none.
  virtual std::uint32_t read(const std::string& target_name, std::vector<std::uint8_t>& secret) = 0;
  // not_found when there is none.
  virtual std::uint32_t remove(const std::string& target_name) = 0;
};

}  // namespace dv::platform

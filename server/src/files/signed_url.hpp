#pragma once
// Short-lived addresses of stored files: the path carries its expiry and an
// HMAC-SHA256 over file id and expiry, so the bytes can be opened outside
// the console (system browser, PDF viewer) without the access token.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace dv::files {

inline constexpr std::int64_t signed_url_seconds = 300;

class UrlSigner {
 public:
  using Key = std::array<unsigned char, 32>;

  explicit UrlSigner(const Key& key) : key_(key) {}

  // The key is made at first start and kept in the data directory (owner
  // read/write only); it is never part of the program.
  static UrlSigner from_key_file(const std::filesystem::path& file);

  // "/api/v1/files/{id}/content?expires={unix seconds}&sig={base64url}"
  std::string path(std::string_view file_id, std::int64_t expires) const;

  // True when sig was made by this key for this id and expiry, and the
  // expiry (decimal unix seconds) has not passed at now.
  bool valid(std::string_view file_id, std::string_view expires, std::string_view sig, std::int64_t now) const;

 private:
  std::string signature(std::string_view file_id, std::string_view expires) const;

  Key key_;
};

}  // namespace dv::files

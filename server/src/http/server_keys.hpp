#pragma once
// The server's own keys, read once when the server is made rather than on
// every request that needs one; each file is made at first start.
#include <filesystem>

#include "auth/key_box.hpp"
#include "files/signed_url.hpp"

namespace dv::http {

struct ServerKeys {
  explicit ServerKeys(const std::filesystem::path& data_dir)
      : file_urls(files::UrlSigner::from_key_file(data_dir / "file-url.key")), two_step(auth::two_step_box(data_dir)) {}

  files::UrlSigner file_urls;  // signs the short-lived addresses of stored files
  auth::KeyBox two_step;       // seals the two-step keys
};

}  // namespace dv::http

/*
 * Makes and checks the signed addresses of files. path() signs the file id with the expiry as
 * decimal text, and valid() computes the signature again from the id and expiry it is given, so no
 * issued address needs storing. Both rely on signature(): changing the signed text or its encoding
 * voids every address still in use.
 */
#include "files/signed_url.hpp"

#include <charconv>

#include <sodium.h>

#include "auth/secrets.hpp"

namespace dv::files {
namespace {

// The newline keeps the two fields apart: without it, id "a1" with expiry "23" would sign the same
// text as id "a12" with "3".
std::string signed_text(std::string_view file_id, std::string_view expires) {
  std::string text(file_id);
  text += '\n';
  text += expires;
  return text;
}

}  // namespace

UrlSigner UrlSigner::from_key_file(const std::filesystem::path& file) { return UrlSigner(auth::server_key(file)); }

std::string UrlSigner::signature(std::string_view file_id, std::string_view expires) const {
  const std::string text = signed_text(file_id, expires);
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(text.data()), text.size(), key_.data());
  constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string encoded(sodium_base64_ENCODED_LEN(sizeof mac, variant), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), mac, sizeof mac, variant);
  // The encoded length counts a closing NUL, which is cut off here: 32 bytes give 43 characters.
  encoded.resize(encoded.find('\0'));
  return encoded;
}

std::string UrlSigner::path(std::string_view file_id, std::int64_t expires) const {
  const std::string expiry = std::to_string(expires);
  return "/api/v1/files/" + std::string(file_id) + "/content?expires=" + expiry + "&sig=" + signature(file_id, expiry);
}

bool UrlSigner::valid(std::string_view file_id, std::string_view expires, std::string_view sig,
                      std::int64_t now) const {
  std::int64_t expiry = 0;
  auto [end, error] = std::from_chars(expires.data(), expires.data() + expires.size(), expiry);
  if (error != std::errc() || end != expires.data() + expires.size()) return false;
  const std::string expected = signature(file_id, expires);
  // Lengths are compared first because sodium_memcmp() reads the same number of bytes from both
  // sides.
  if (sig.size() != expected.size() || sodium_memcmp(sig.data(), expected.data(), expected.size()) != 0) return false;
  return now <= expiry;
}

}  // namespace dv::files

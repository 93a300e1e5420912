#include "files/signed_url.hpp"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include <sodium.h>

namespace dv::files {
namespace {

std::string signed_text(std::string_view file_id, std::string_view expires) {
  std::string text(file_id);
  text += '\n';
  text += expires;
  return text;
}

UrlSigner::Key read_key(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  UrlSigner::Key key{};
  in.read(reinterpret_cast<char*>(key.data()), key.size());
  if (in.gcount() != static_cast<std::streamsize>(key.size()))
    throw std::runtime_error("file address key is damaged: " + file.string());
  return key;
}

// The key is written whole to a private temporary file and then linked into
// place: link() fails when the key exists, so racing starts all read the
// one complete key.
void create_key(const std::filesystem::path& file) {
  if (std::filesystem::exists(file)) return;
  std::string temporary = file.string() + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());  // mode 0600
  if (fd < 0) throw std::runtime_error("cannot create file address key: " + file.string());
  UrlSigner::Key key;
  crypto_auth_hmacsha256_keygen(key.data());
  bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  written = ::fsync(fd) == 0 && written;
  ::close(fd);
  sodium_memzero(key.data(), key.size());
  const bool linked = written && (::link(temporary.c_str(), file.c_str()) == 0 || errno == EEXIST);
  ::unlink(temporary.c_str());
  if (!linked) throw std::runtime_error("cannot write file address key: " + file.string());
}

}  // namespace

UrlSigner UrlSigner::from_key_file(const std::filesystem::path& file) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
  create_key(file);
  return UrlSigner(read_key(file));
}

std::string UrlSigner::signature(std::string_view file_id, std::string_view expires) const {
  const std::string text = signed_text(file_id, expires);
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         key_.data());
  constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string encoded(sodium_base64_ENCODED_LEN(sizeof mac, variant), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), mac, sizeof mac, variant);
  encoded.resize(encoded.find('\0'));
  return encoded;
}

std::string UrlSigner::path(std::string_view file_id, std::int64_t expires) const {
  const std::string expiry = std::to_string(expires);
  return "/api/v1/files/" + std::string(file_id) + "/content?expires=" + expiry +
         "&sig=" + signature(file_id, expiry);
}

bool UrlSigner::valid(std::string_view file_id, std::string_view expires, std::string_view sig,
                      std::int64_t now) const {
  std::int64_t expiry = 0;
  auto [end, error] = std::from_chars(expires.data(), expires.data() + expires.size(), expiry);
  if (error != std::errc() || end != expires.data() + expires.size()) return false;
  const std::string expected = signature(file_id, expires);
  if (sig.size() != expected.size() ||
      sodium_memcmp(sig.data(), expected.data(), expected.size()) != 0)
    return false;
  return now <= expiry;
}

}  // namespace dv::files

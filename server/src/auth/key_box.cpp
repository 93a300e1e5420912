/*
 * Turns secrets into authenticated, encrypted text and back with libsodium's secretbox. A box is
 * the nonce, then the MAC, then the ciphertext, all base64-encoded. seal builds that layout and
 * open relies on the same offsets, so both must change together.
 */
#include "auth/key_box.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

#include "auth/secrets.hpp"

namespace dv::auth {

KeyBox KeyBox::from_key_file(const std::filesystem::path& file) { return KeyBox(server_key(file)); }

std::string KeyBox::seal(std::string_view plain) const {
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  // Each call needs a fresh nonce, since reusing one under the same key would break secretbox's
  // secrecy. It travels in front of the ciphertext because open needs it.
  randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), box.data(), key_.data());
  std::string text(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

std::string KeyBox::open(std::string_view sealed) const {
  std::vector<unsigned char> box(sealed.size());
  size_t length = 0;
  // The length check comes before the subtraction below, which would wrap around on input shorter
  // than nonce plus MAC.
  if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    throw std::runtime_error("sealed value is damaged");
  std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 box.data() + crypto_secretbox_NONCEBYTES, length - crypto_secretbox_NONCEBYTES,
                                 box.data(), key_.data()) != 0)
    throw std::runtime_error("sealed value does not open with this key");
  return plain;
}

}  // namespace dv::auth

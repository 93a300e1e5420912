// Minisign public-key and signature files as an update server or a build
// setting could hand them over. The first byte picks the reader; signature
// files are verified against a fixed key and payload so the verify path runs
// on whatever decodes.
#include <cstdint>
#include <string>
#include <vector>

#include <sodium.h>

#include "update/minisign.hpp"
#include "update/update_error.hpp"

using namespace dv::update;

namespace {

// A throwaway key pair made with minisign for these runs, and the payload
// its seed signatures cover.
constexpr const char* kPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRDBEQ0ZGQkQ5OTRDRDI3MwpSV1J6MGt5WnZmL2MwRE4wUXMyTXJuOStMNUZSWm"
    "p2cksrZ2ozRHlZMEliSi85TWJWeWhWT1BHeQo=";
constexpr const char* kSignature =
    "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUlVSejBreVp2Zi9jMEM0UnhaTzJRM1NWRjZjbTE2Sj"
    "ZkWG1wTW9HZ2lka0FsU3lUQzNLRjY2VjFwU1BiWjI0cWQ3MHZuWEcwYVJ2WUxoL3A3aVFyMUc5ZWVpNlhpeEVDSlFJPQp0cnVzdGVkIGNvbW1lbnQ6"
    "IHRpbWVzdGFtcDoxNzY1ODAwMDAwCWZpbGU6ZHVudmVsby1zdGFmZgl2ZXJzaW9uOjEuMi4zCmZ3Tzk5SVlXbnZsVGJTZXFMZERUeHRKR1F3a0pZWE"
    "53NEpacERERVZSYXplY2FPTTVlQlZIYmhqVGNPY3RrN3hrTjZ6SlR5eGJKZzVQZWx2cnZDNERRPT0K";
constexpr std::string_view kPayload = "dunvelo-staff 1.2.3 update payload\n";

std::string base64(std::string_view text) {
  std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

std::span<const std::uint8_t> payload() {
  return {reinterpret_cast<const std::uint8_t*>(kPayload.data()), kPayload.size()};
}

void verify_with_fixed_key(const std::string& base64_signature) {
  static const auto key = decode_public_key(kPublicKey);
  const auto signature = decode_signature(base64_signature);
  check_signed_version(signature.trusted_comment, "1.2.3");
  verify_signature(key, signature, payload());
}

void verify_fixed_signature(const std::string& base64_key) {
  static const auto signature = decode_signature(kSignature);
  verify_signature(decode_public_key(base64_key), signature, payload());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 5) {
      case 0: verify_with_fixed_key(base64(rest)); break;   // a signature file
      case 1: verify_with_fixed_key(rest); break;           // its Base64, as given
      case 2: verify_fixed_signature(base64(rest)); break;  // a public-key file
      case 3: verify_fixed_signature(rest); break;
      default:
        check_signed_version(rest, "1.2.3");
        check_signed_version(rest, "v2.0.0-rc.1+build.5");
        break;
    }
  } catch (const UpdateError&) {
  }
  return 0;
}

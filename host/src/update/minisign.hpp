#pragma once
// Minisign signatures (Ed25519): the plain kind over the file and the
// prehashed kind over its BLAKE2b-512 digest, plus the global signature over
// the signature and the trusted comment.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dv::update {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id;
  std::array<std::uint8_t, 32> key;
};

struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id;
  std::array<std::uint8_t, 64> signature;
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature;
};

// From Base64 of the two-line public-key file. Throws UpdateError.
PublicKey decode_public_key(std::string_view base64_file);
// From Base64 of the four-line signature file. Throws UpdateError.
Signature decode_signature(std::string_view base64_file);
// Throws UpdateError unless both signatures hold for `data` under `key`.
void verify_signature(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data);

// The trusted comment's "version:" part must name `announced_version`;
// throws UpdateError with the tampering text otherwise. No such part: fine.
void check_signed_version(const std::string& trusted_comment, const std::string& announced_version);

}  // namespace dv::update

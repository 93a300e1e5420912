#include "update/minisign.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include <sodium.h>

#include "update/update_error.hpp"
#include "update/version.hpp"

namespace dv::update {

namespace {

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  if (sodium_init() < 0) return std::nullopt;
  // Nothing decodes to nothing; libsodium must not be handed an empty buffer's null pointer.
  if (text.empty()) return std::vector<std::uint8_t>{};
  // Four characters decode to at most three bytes, so the text's length is more than enough;
  // resize trims it later.
  std::vector<std::uint8_t> out(text.size());
  std::size_t length = 0;
  const char* end = nullptr;
  // Line breaks are ignored within the text. Because `end` is passed, libsodium reports success
  // even if it stopped early, so the comparison below is what refuses trailing characters.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), "\r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

std::vector<std::string> lines_of(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string current;
  for (const auto b : bytes) {
    if (b == '\n') {
      // Drops the carriage return of a CRLF ending.
      if (!current.empty() && current.back() == '\r') current.pop_back();
      lines.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(static_cast<char>(b));
    }
  }
  // A last line without a newline still counts, but a final newline adds no empty line.
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

// Does no bounds check: the caller must have made sure that offset + N bytes exist.
template <std::size_t N>
std::array<std::uint8_t, N> take(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::array<std::uint8_t, N> out;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
  return out;
}

constexpr std::string_view kTrustedPrefix = "trusted comment: ";

}  // namespace

PublicKey decode_public_key(std::string_view base64_file) {
  const auto file = base64_decode(base64_file);
  if (!file) throw UpdateError("the update public key is not valid Base64");
  const auto lines = lines_of(*file);
  const auto key = lines.size() >= 2 ? base64_decode(lines[1]) : std::nullopt;
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key, which gives the offsets
  // 2 and 10 below.
  if (!key || key->size() != 42 || (*key)[0] != 'E' || (*key)[1] != 'd')
    throw UpdateError("the update public key is not a minisign Ed25519 public key");
  return {take<8>(*key, 2), take<32>(*key, 10)};
}

Signature decode_signature(std::string_view base64_file) {
  const auto file = base64_decode(base64_file);
  if (!file)
    throw UpdateError(
        "failed to decode the update signature: it must be the contents of the signature file "
        "as a string");
  const auto lines = lines_of(*file);
  if (lines.size() < 4 || !lines[2].starts_with(kTrustedPrefix))
    throw UpdateError("the update signature is not a minisign signature file");
  const auto sig = base64_decode(lines[1]);
  const auto global = base64_decode(lines[3]);
  if (!sig || sig->size() != 74 || (*sig)[0] != 'E' || ((*sig)[1] != 'd' && (*sig)[1] != 'D') || !global ||
      global->size() != 64)
    throw UpdateError("the update signature is not a minisign signature file");
  return {(*sig)[1] == 'D', take<8>(*sig, 2), take<64>(*sig, 10), lines[2].substr(kTrustedPrefix.size()),
          take<64>(*global, 0)};
}

void verify_signature(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data) {
  if (sodium_init() < 0) throw UpdateError("signature verification is unavailable");
  if (key.key_id != signature.key_id)
    throw UpdateError("the update was signed with a different key than the configured one");
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest;
  std::span<const std::uint8_t> message = data;
  if (signature.prehashed) {
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    message = digest;
  }
  if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(), key.key.data()) != 0)
    throw UpdateError("the update's signature does not match its contents");
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(), key.key.data()) != 0)
    throw UpdateError("the update's trusted comment does not match its signature");
}

void check_signed_version(const std::string& trusted_comment, const std::string& announced_version) {
  std::size_t start = 0;
  for (;;) {
    const auto end = trusted_comment.find('\t', start);
    const auto part =
        std::string_view(trusted_comment).substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.starts_with("version:")) {
      const auto signed_version = strip_v(part.substr(8));
      const auto a = parse_version(signed_version), b = parse_version(announced_version);
      const bool same = a && b ? compare(*a, *b) == 0 : signed_version == strip_v(announced_version);
      if (!same)
        throw UpdateError("The update was signed for version " + std::string(signed_version) +
                          " but the update endpoint announced version " + announced_version +
                          ". The endpoint response may have been tampered with to force "
                          "installing a different release.");
      return;
    }
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

}  // namespace dv::update

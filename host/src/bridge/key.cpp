/*
 * Makes the random key that bridge calls carry, encoding raw bytes as printable text so it can be
 * embedded in a script and in JSON.
 */
#include "bridge/key.hpp"

#include <array>
#include <stdexcept>

#include <sodium.h>

namespace dv::bridge {

namespace {
constexpr char kZ85[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
}

std::string z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) throw std::invalid_argument("z85 input must be a multiple of 4 bytes");
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  // Each four bytes form one big-endian number, written as five base-85 digits filled from the
  // right. Bytes 0, 0, 0, 86 give 86 = 1 * 85 + 1, so the group is "00011".
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | bytes[i + 3];
    char group[5];
    for (int k = 4; k >= 0; --k) {
      group[k] = kZ85[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

std::string make_bridge_key() {
  if (sodium_init() < 0) throw std::runtime_error("random generator unavailable");
  std::array<std::uint8_t, 16> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  return z85_encode(bytes);
}

}  // namespace dv::bridge

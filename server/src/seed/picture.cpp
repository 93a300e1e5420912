/*
 * Builds a small single-colour PNG in memory, without an image or compression library. The rows of
 * pixels are wrapped uncompressed in a zlib stream, and that stream goes into a chunk between the
 * header and end chunks. Each chunk carries its own length and checksum.
 */
#include "seed/picture.hpp"

#include <cstdint>
#include <string_view>

namespace dv::seed {
namespace {

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void chunk(std::string& png, std::string_view type, const std::string& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  // The checksum covers type and data, but the length written before counts the data alone.
  const std::string body = std::string(type) + data;
  png += body;
  put32(png, crc32(body));
}

}  // namespace

std::string picture(unsigned char r, unsigned char g, unsigned char b) {
  constexpr int width = 16;
  constexpr int height = 12;
  std::string pixels;
  for (int y = 0; y < height; ++y) {
    pixels += '\0';  // no filter
    for (int x = 0; x < width; ++x) pixels += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
  }
  // Adler-32 of the uncompressed bytes, which zlib expects after the block.
  std::uint32_t a = 1, s = 0;
  for (unsigned char byte : pixels) {
    a = (a + byte) % 65521;
    s = (s + a) % 65521;
  }
  // 12 * (1 + 16 * 3) = 588 bytes; a stored block can't exceed 65,535.
  const auto size = static_cast<std::uint16_t>(pixels.size());
  std::string deflated = "\x78\x01\x01";  // zlib header, one final stored block
  deflated += {static_cast<char>(size & 0xFF), static_cast<char>(size >> 8), static_cast<char>(~size & 0xFF),
               static_cast<char>((~size >> 8) & 0xFF)};
  deflated += pixels;
  put32(deflated, (s << 16) | a);

  std::string header;
  put32(header, width);
  put32(header, height);
  header += {8, 2, 0, 0, 0};  // 8-bit RGB
  std::string png = "\x89PNG\r\n\x1A\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", deflated);
  chunk(png, "IEND", "");
  return png;
}

}  // namespace dv::seed

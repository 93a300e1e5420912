#pragma once
// The leading bytes of pictures of a given size, as their headers declare
// it: enough for the server to judge an upload, with no pixels behind.
#include <cstdint>
#include <string>

namespace dv::test::pictures {

inline std::string big_endian(std::uint32_t value, int count) {
  std::string out;
  for (int shift = 8 * (count - 1); shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
  return out;
}

inline std::string little_endian(std::uint32_t value, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

// Signature and IHDR (8-bit RGB; the checksum is not judged).
inline std::string png(std::uint32_t width, std::uint32_t height) {
  return std::string("\x89PNG\r\n\x1A\n", 8) + big_endian(13, 4) + "IHDR" + big_endian(width, 4) +
         big_endian(height, 4) + std::string("\x08\x02\0\0\0", 5) + big_endian(0, 4);
}

// SOI, a JFIF segment, then a baseline frame header of three components.
inline std::string jpeg(std::uint32_t width, std::uint32_t height) {
  return std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20) + "\xFF\xC0" + big_endian(17, 2) +
         "\x08" + big_endian(height, 2) + big_endian(width, 2) +
         std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10);
}

inline std::string riff(const std::string& chunk, const std::string& data) {
  return "RIFF" + little_endian(static_cast<std::uint32_t>(12 + data.size()), 4) + "WEBP" + chunk +
         little_endian(static_cast<std::uint32_t>(data.size()), 4) + data;
}

inline std::string webp_lossy(std::uint32_t width, std::uint32_t height) {
  return riff("VP8 ", std::string("\x30\x01\0\x9D\x01\x2A", 6) + little_endian(width, 2) + little_endian(height, 2));
}

inline std::string webp_lossless(std::uint32_t width, std::uint32_t height) {
  return riff("VP8L", "\x2F" + little_endian((width - 1) | (height - 1) << 14, 4) + std::string(1, '\0'));
}

inline std::string webp_extended(std::uint32_t width, std::uint32_t height) {
  return riff("VP8X", std::string(4, '\0') + little_endian(width - 1, 3) + little_endian(height - 1, 3));
}

}  // namespace dv::test::pictures

#include "files/pixel_size.hpp"

namespace dv::files {
namespace {

std::int64_t byte_at(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

std::int64_t big_endian(std::string_view bytes, std::size_t at, int count) {
  std::int64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | byte_at(bytes, at + i);
  return value;
}

std::int64_t little_endian(std::string_view bytes, std::size_t at, int count) {
  std::int64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | byte_at(bytes, at + i);
  return value;
}

std::optional<PixelSize> declared(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  return PixelSize{width, height};
}

// The signature, then IHDR as the first chunk: length 13, width, height.
std::optional<PixelSize> png(std::string_view bytes) {
  if (bytes.size() < 24 || big_endian(bytes, 8, 4) != 13 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  return declared(big_endian(bytes, 16, 4), big_endian(bytes, 20, 4));
}

bool is_frame_header(std::int64_t marker) {
  // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Segments from after SOI up to the first frame header: marker, 2-byte
// length (counting itself), then for a frame precision, height, width.
// Scan data before any frame header means there is none to trust.
std::optional<PixelSize> jpeg(std::string_view bytes) {
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (byte_at(bytes, at) != 0xFF) return std::nullopt;
    const std::int64_t marker = byte_at(bytes, at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length follows
      at += 2;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return std::nullopt;
    const auto length = static_cast<std::size_t>(big_endian(bytes, at + 2, 2));
    if (length < 2) return std::nullopt;
    if (is_frame_header(marker)) {
      if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
      return declared(big_endian(bytes, at + 7, 2), big_endian(bytes, at + 5, 2));
    }
    at += 2 + length;
  }
  return std::nullopt;
}

// RIFF, size, WEBP, then the first chunk's header at 12 and its data at 20.
std::optional<PixelSize> webp(std::string_view bytes) {
  if (bytes.size() < 25) return std::nullopt;
  const auto chunk = bytes.substr(12, 4);
  if (chunk == "VP8 ") {  // frame tag, start code, 14-bit sizes (2 bits of scale above)
    if (bytes.size() < 30 || bytes.substr(23, 3) != "\x9D\x01\x2A") return std::nullopt;
    return declared(little_endian(bytes, 26, 2) & 0x3FFF, little_endian(bytes, 28, 2) & 0x3FFF);
  }
  if (chunk == "VP8L") {  // signature 0x2F, then width - 1 and height - 1 in 14 bits each
    if (byte_at(bytes, 20) != 0x2F) return std::nullopt;
    const std::int64_t packed = little_endian(bytes, 21, 4);
    return declared((packed & 0x3FFF) + 1, (packed >> 14 & 0x3FFF) + 1);
  }
  if (chunk == "VP8X" && bytes.size() >= 30)  // flags, then canvas width - 1 and height - 1 in 24 bits each
    return declared(little_endian(bytes, 24, 3) + 1, little_endian(bytes, 27, 3) + 1);
  return std::nullopt;
}

}  // namespace

std::optional<PixelSize> pixel_size(std::string_view content_type, std::string_view bytes) {
  if (content_type == "image/png") return png(bytes);
  if (content_type == "image/jpeg") return jpeg(bytes);
  if (content_type == "image/webp") return webp(bytes);
  return std::nullopt;
}

}  // namespace dv::files

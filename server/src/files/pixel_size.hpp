#pragma once
// The width and height a picture declares in its header, read without
// decoding it: what a browser will allocate to show it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace dv::files {

struct PixelSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// For "image/png" (IHDR), "image/jpeg" (the first frame header) and
// "image/webp" (VP8, VP8L or VP8X); nothing when the header is cut short,
// malformed or declares no pixels, or for any other type.
std::optional<PixelSize> pixel_size(std::string_view content_type, std::string_view bytes);

}  // namespace dv::files

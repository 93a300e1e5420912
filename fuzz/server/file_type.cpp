// The first bytes of an upload: the sniffer names one of the accepted types
// or none, each purpose admits only what it should, and a picture's header
// is read within its bytes and admitted only within the bounds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/file_type.hpp"
#include "files/pixel_size.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto type = dv::files::content_type_of(bytes);
  if (type && *type != "image/jpeg" && *type != "image/png" && *type != "image/webp" && *type != "application/pdf")
    std::abort();
  (void)dv::files::is_purpose(bytes);
  for (const auto claimed : {"image/jpeg", "image/png", "image/webp"}) {
    const auto pixels = dv::files::pixel_size(claimed, bytes);
    if (pixels && (pixels->width <= 0 || pixels->height <= 0)) std::abort();
  }
  if (!type) return 0;
  // Pictures go everywhere; a PDF only where documents are asked for.
  for (const auto purpose : {"product_image", "supplier_photo", "content_image", "vehicle_photo"})
    if (dv::files::purpose_admits(purpose, *type) != (*type != "application/pdf")) std::abort();
  for (const auto purpose : {"attachment", "vehicle_licence"})
    if (!dv::files::purpose_admits(purpose, *type)) std::abort();
  const auto judged = dv::files::judge_upload("attachment", bytes);
  if (judged.refusal.empty() && *type != "application/pdf") {
    const auto pixels = dv::files::pixel_size(*type, bytes);
    if (!pixels || pixels->width > dv::files::max_picture_side || pixels->height > dv::files::max_picture_side ||
        pixels->width * pixels->height > dv::files::max_picture_pixels)
      std::abort();
  }
  return 0;
}

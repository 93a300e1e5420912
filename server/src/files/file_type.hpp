#pragma once
// What an uploaded file is, judged by its first bytes and never by the
// name or content type the client claims.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dv::files {

inline constexpr std::size_t max_file_bytes = 8 * 1024 * 1024;
// A picture's bounds as declared in its header: what showing it costs.
inline constexpr std::int64_t max_picture_side = 8192;
inline constexpr std::int64_t max_picture_pixels = 40'000'000;

// "image/jpeg", "image/png", "image/webp" or "application/pdf"; nothing for
// any other content.
std::optional<std::string_view> content_type_of(std::string_view bytes);

// The purposes POST /files takes, and whether a purpose admits documents
// (PDF) besides pictures. Receipts and delivery proofs come with their own
// records and are judged by judge_upload() alone.
bool is_purpose(std::string_view purpose);
bool purpose_admits(std::string_view purpose, std::string_view content_type);

// What the bytes of an upload for `purpose` are, or the field error that
// refuses them: "file_too_large", "file_type" (not a type the purpose
// admits, or a picture whose header gives no size) or "image_too_large"
// (a side or the pixel count over the bounds above).
struct Judged {
  std::string_view content_type;
  std::string_view refusal;  // empty when admitted
};
Judged judge_upload(std::string_view purpose, std::string_view bytes);

}  // namespace dv::files

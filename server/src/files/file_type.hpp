#pragma once
// What an uploaded file is, judged by its first bytes and never by the
// name or content type the client claims.
#include <cstddef>
#include <optional>
#include <string_view>

namespace dv::files {

inline constexpr std::size_t max_file_bytes = 8 * 1024 * 1024;

// "image/jpeg", "image/png", "image/webp" or "application/pdf"; nothing for
// any other content.
std::optional<std::string_view> content_type_of(std::string_view bytes);

// The upload purposes, and whether a purpose admits documents (PDF) besides
// pictures.
bool is_purpose(std::string_view purpose);
bool purpose_admits(std::string_view purpose, std::string_view content_type);

}  // namespace dv::files

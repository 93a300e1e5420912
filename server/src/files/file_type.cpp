/*
 * Judges an upload by matching its first bytes against a table of signatures and its purpose
 * against a table of purposes. judge_upload() checks size, type, purpose and then declared
 * dimensions, and stops at the first refusal. The content types it returns are views of string
 * literals, so they outlive the uploaded bytes.
 */
#include "files/file_type.hpp"

#include <array>

#include "files/pixel_size.hpp"

namespace dv::files {
namespace {

struct Signature {
  std::size_t offset;
  std::string_view bytes;
};

struct Kind {
  std::string_view content_type;
  std::array<Signature, 2> signatures;  // all must match; an empty one matches
};

using namespace std::string_view_literals;

// WebP needs both signatures: bytes 4 to 7 hold a size that varies, and "WEBPVP8" stops one byte
// short of the chunk name's end, so "VP8 ", "VP8L" and "VP8X" all match.
constexpr std::array<Kind, 4> kinds{{
    {"image/jpeg", {{{0, "\xFF\xD8\xFF"sv}, {0, ""sv}}}},
    {"image/png", {{{0, "\x89PNG\r\n\x1A\n"sv}, {0, ""sv}}}},
    {"image/webp", {{{0, "RIFF"sv}, {8, "WEBPVP8"sv}}}},
    {"application/pdf", {{{0, "%PDF-"sv}, {0, ""sv}}}},
}};

// The length is tested first because substr() throws when the offset lies past the end of a short
// file.
bool matches(std::string_view bytes, const Signature& signature) {
  return bytes.size() >= signature.offset + signature.bytes.size() &&
         bytes.substr(signature.offset, signature.bytes.size()) == signature.bytes;
}

struct Purpose {
  std::string_view name;
  bool documents;   // a licence, an attachment or a receipt may be a PDF
  bool on_its_own;  // uploaded through POST /files, to be named by a record later
};

constexpr std::array<Purpose, 8> purposes{{
    {"product_image", false, true},
    {"supplier_photo", false, true},
    {"content_image", false, true},
    {"attachment", true, true},
    {"vehicle_photo", false, true},
    {"vehicle_licence", true, true},
    {"receipt", true, false},
    {"delivery_proof", false, false},
}};

const Purpose* find_purpose(std::string_view name) {
  for (const Purpose& known : purposes)
    if (known.name == name) return &known;
  return nullptr;
}

// The sides are tested before they are multiplied, which keeps the product far from overflow; a
// PNG can declare 32-bit sides. The pixel bound still matters after that: 8192 by 8192 passes both
// side tests but makes 67,108,864 pixels.
bool fits(const PixelSize& size) {
  return size.width <= max_picture_side && size.height <= max_picture_side &&
         size.width * size.height <= max_picture_pixels;
}

}  // namespace

std::optional<std::string_view> content_type_of(std::string_view bytes) {
  for (const Kind& kind : kinds) {
    if (matches(bytes, kind.signatures[0]) && matches(bytes, kind.signatures[1])) return kind.content_type;
  }
  return std::nullopt;
}

bool is_purpose(std::string_view purpose) {
  const Purpose* known = find_purpose(purpose);
  return known && known->on_its_own;
}

// An unknown purpose admits nothing. Any type but PDF passes for a known one, so the type must
// come from content_type_of().
bool purpose_admits(std::string_view purpose, std::string_view content_type) {
  const Purpose* known = find_purpose(purpose);
  return known && (content_type != "application/pdf" || known->documents);
}

Judged judge_upload(std::string_view purpose, std::string_view bytes) {
  if (bytes.size() > max_file_bytes) return {{}, "file_too_large"};
  const auto type = content_type_of(bytes);
  if (!type || !purpose_admits(purpose, *type)) return {{}, "file_type"};
  // A PDF has to leave here: pixel_size() gives nothing for it, and the next check would refuse
  // it.
  if (*type == "application/pdf") return {*type, {}};
  const auto size = pixel_size(*type, bytes);
  // A header that gives no size is no picture a browser could show either.
  if (!size) return {{}, "file_type"};
  if (!fits(*size)) return {{}, "image_too_large"};
  return {*type, {}};
}

}  // namespace dv::files

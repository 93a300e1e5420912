#include "files/file_type.hpp"

#include <array>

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

constexpr std::array<Kind, 4> kinds{{
    {"image/jpeg", {{{0, "\xFF\xD8\xFF"sv}, {0, ""sv}}}},
    {"image/png", {{{0, "\x89PNG\r\n\x1A\n"sv}, {0, ""sv}}}},
    {"image/webp", {{{0, "RIFF"sv}, {8, "WEBPVP8"sv}}}},
    {"application/pdf", {{{0, "%PDF-"sv}, {0, ""sv}}}},
}};

bool matches(std::string_view bytes, const Signature& signature) {
  return bytes.size() >= signature.offset + signature.bytes.size() &&
         bytes.substr(signature.offset, signature.bytes.size()) == signature.bytes;
}

struct Purpose {
  std::string_view name;
  bool documents;  // a licence or an attachment may be a PDF
};

constexpr std::array<Purpose, 6> purposes{{
    {"product_image", false},
    {"supplier_photo", false},
    {"content_image", false},
    {"attachment", true},
    {"vehicle_photo", false},
    {"vehicle_licence", true},
}};

}  // namespace

std::optional<std::string_view> content_type_of(std::string_view bytes) {
  for (const Kind& kind : kinds) {
    if (matches(bytes, kind.signatures[0]) && matches(bytes, kind.signatures[1])) return kind.content_type;
  }
  return std::nullopt;
}

bool is_purpose(std::string_view purpose) {
  for (const Purpose& known : purposes)
    if (known.name == purpose) return true;
  return false;
}

bool purpose_admits(std::string_view purpose, std::string_view content_type) {
  for (const Purpose& known : purposes) {
    if (known.name != purpose) continue;
    return content_type != "application/pdf" || known.documents;
  }
  return false;
}

}  // namespace dv::files

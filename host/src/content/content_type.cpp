/*
 * Picks the MIME type of an answer from its bytes first and its path's extension second; paths
 * ending in .svg go by extension alone. Whatever neither step recognises becomes text/html, so the
 * result is never empty. The caller attaches the page policy on that type, so a change here also
 * changes which answers carry it.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "content/serve.hpp"

namespace dv::content {

namespace {

// Compares as unsigned bytes: where char is signed, the 0x89 that opens the PNG signature would be
// negative and never equal the byte 137.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// HTML by its leading tag, as browsers sniff it: a known tag, case-insensitive,
// after leading whitespace, followed by a space or '>'.
bool looks_like_html(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::string_view, 17> kTags = {
      "<!doctype html", "<html",  "<head", "<script", "<iframe", "<h1", "<div", "<font", "<table", "<a",
      "<style",         "<title", "<b",    "<body",   "<br",     "<p",  "<!--"};
  std::size_t i = 0;
  while (i < bytes.size() &&
         (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == '\f'))
    ++i;
  for (const auto tag : kTags) {
    // Asks for one byte beyond the tag, which keeps the read of `next` in range; a body that ends
    // right after "<html" is therefore not matched.
    if (bytes.size() < i + tag.size() + 1) continue;
    bool match = true;
    for (std::size_t k = 0; k < tag.size() && match; ++k) match = std::tolower(bytes[i + k]) == tag[k];
    const auto next = bytes[i + tag.size()];
    // The terminator keeps short tags from matching longer ones: "<b" against "<br>" finds 'r'
    // next and fails, and the "<br" entry matches instead.
    if (match && (next == ' ' || next == '>')) return true;
  }
  return false;
}

std::string_view sniff(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  // RIFF is a container for several formats, so the name at offset 8 decides. The size test comes
  // first because subspan(8) needs at least that many bytes.
  if (bytes.size() >= 12 && starts_with(bytes, "RIFF") && starts_with(bytes.subspan(8), "WEBP")) return "image/webp";
  if (starts_with(bytes, "wOFF") || starts_with(bytes, "wOF2")) return "application/font-woff";
  if (looks_like_html(bytes)) return "text/html";
  return {};
}

std::string_view by_extension(std::string_view key) {
  const auto dot = key.rfind('.');
  const auto slash = key.rfind('/');
  // A dot before the last slash belongs to a folder: "v1.2/readme" has its dot at 2 and slash at
  // 4, so it has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "text/html";
  std::string ext(key.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"css", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
      {"bin", "application/octet-stream"},
  };
  for (const auto& [e, type] : kTypes)
    if (e == ext) return type;
  return "text/html";
}

bool is_svg(std::string_view key) {
  // The length test must come first, as `end() - 4` would point before the start of a shorter key.
  return key.size() >= 4 && std::equal(key.end() - 4, key.end(), ".svg",
                                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

std::string content_type(std::string_view key, std::span<const std::uint8_t> bytes) {
  // An SVG that opens with a comment would match the "<!--" tag and be sniffed as HTML.
  if (!is_svg(key)) {
    const auto sniffed = sniff(bytes);
    if (!sniffed.empty()) return std::string(sniffed);
  }
  return std::string(by_extension(key));
}

}  // namespace dv::content

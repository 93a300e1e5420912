/*
 * Converts text between UTF-8 and UTF-16 bytes, one code point at a time. Both functions that read
 * UTF-8 step through it with the same strict decoder, which moves their index. The conversions
 * give up on the first bad sequence and drop what they had built, whereas the length count stops
 * there and returns the units so far.
 */
#include "commands/utf16.hpp"

namespace dv::commands {

namespace {

// Decodes the code point at `i`, advancing `i`; nullopt for invalid UTF-8.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // Reads without a bounds check, so the caller must ensure `i` is below the size.
  const unsigned char lead = byte(i);
  int extra;
  char32_t cp;
  if (lead < 0x80) {
    extra = 0;
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else
    return std::nullopt;
  // The last continuation byte sits at `i + extra`; a sequence cut off by the end of the text
  // fails here, before the loop reads past it.
  if (i + extra >= s.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Smallest value that needs each length, indexed by `extra`. Bytes C0 80 decode to 0 with one
  // extra byte, below 0x80, so this overlong form is refused.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += extra + 1;
  return cp;
}

void put_unit(std::vector<std::uint8_t>& out, char16_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// Checks nothing itself: the caller rules out lone surrogates, and a surrogate pair reaches
// 0x10FFFF at most.
void put_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> utf8_to_utf16le(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size();) {
    const auto cp = next_code_point(text, i);
    if (!cp) return std::nullopt;
    if (*cp < 0x10000) {
      put_unit(out, static_cast<char16_t>(*cp));
    } else {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
      // DE00.
      const char32_t v = *cp - 0x10000;
      put_unit(out, static_cast<char16_t>(0xD800 + (v >> 10)));
      put_unit(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return out;
}

std::optional<std::string> utf16le_to_utf8(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  const auto unit = [&](std::size_t k) { return char16_t(bytes[2 * k] | (bytes[2 * k + 1] << 8)); };
  const std::size_t units = bytes.size() / 2;
  for (std::size_t k = 0; k < units; ++k) {
    const char16_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (k + 1 >= units) return std::nullopt;
      const char16_t low = unit(k + 1);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      put_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
      // The low surrogate is already used; without this step the next round would take it for an
      // unpaired one.
      ++k;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::nullopt;
    } else {
      put_utf8(out, u);
    }
  }
  return out;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto cp = next_code_point(text, i);
    // The index does not move on a failed decode, so going on would loop forever.
    if (!cp) break;
    units += *cp < 0x10000 ? 1 : 2;
  }
  return units;
}

}  // namespace dv::commands

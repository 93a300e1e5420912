/*
 * Walks UTF-8 text one code point at a time with ICU, and builds measuring, checking, trimming and
 * folding on that one walk. Callbacks get each character's byte offset and length, so kept text is
 * copied from the input bytes and not encoded again. Ill-formed input makes the checks and the
 * length fail, is replaced by sanitized, and passes unchanged through the trimming and space
 * functions. Case mapping cleans its input first, then works with a case map kept per thread.
 */
#include "rules/text.hpp"

#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <memory>
#include <stdexcept>

namespace dv::rules::text {
namespace {

// WhiteSpace and LineTerminator of ECMAScript: what String.prototype.trim and \s cover.
bool is_space(UChar32 c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

// Calls f(code point, byte offset, byte length) for each character; an
// ill-formed sequence arrives as one negative code point.
template <class F>
void each_char(std::string_view s, F&& f) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const auto n = static_cast<int32_t>(s.size());
  int32_t i = 0;
  while (i < n) {
    const int32_t start = i;
    UChar32 c;
    // Moves i past the whole character, or past the bad bytes, by at least one byte, so the loop
    // ends.
    U8_NEXT(p, i, n, c);
    f(c, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
  }
}

using CaseMap = std::unique_ptr<UCaseMap, decltype(&ucasemap_close)>;

CaseMap root_case_map() {
  UErrorCode err = U_ZERO_ERROR;
  CaseMap map(ucasemap_open("", 0, &err), &ucasemap_close);
  if (U_FAILURE(err)) throw std::runtime_error("case mapping unavailable");
  return map;
}

template <class Convert>
std::string map_case(std::string_view s, Convert convert) {
  // Opened on a thread's first call and reused there, so threads never share one.
  thread_local CaseMap map = root_case_map();
  const std::string in = sanitized(s);
  // Mapping can lengthen text: U+0390 takes two bytes and its upper case six.
  std::string out(in.size() + 16, '\0');
  for (;;) {
    UErrorCode err = U_ZERO_ERROR;
    const int32_t len = convert(map.get(), out.data(), static_cast<int32_t>(out.size()), in.data(),
                                static_cast<int32_t>(in.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU returns the full length needed, so the next round has room; err starts
      // clean each round because ICU does nothing when handed a failure.
      out.assign(static_cast<std::size_t>(len), '\0');
      continue;
    }
    if (U_FAILURE(err)) return in;
    out.resize(static_cast<std::size_t>(len));
    return out;
  }
}

}  // namespace

bool fits_one_line(std::string_view s) {
  bool fits = true;
  each_char(s, [&](UChar32 c, std::size_t, std::size_t) {
    // An ill-formed sequence is negative, hence below 0x20, and counts as a control.
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool separator = c == 0x2028 || c == 0x2029;
    const bool bidi = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    fits = fits && !control && !separator && !bidi;
  });
  return fits;
}

bool valid_utf8(std::string_view s) {
  bool ok = true;
  each_char(s, [&](UChar32 c, std::size_t, std::size_t) { ok = ok && c >= 0; });
  return ok;
}

std::optional<std::size_t> utf16_length(std::string_view s) {
  std::size_t units = 0;
  bool ok = true;
  each_char(s, [&](UChar32 c, std::size_t, std::size_t) {
    if (c < 0) ok = false;
    units += c > 0xFFFF ? 2 : 1;
  });
  if (!ok) return std::nullopt;
  return units;
}

std::string_view trim(std::string_view s) {
  // begin == s.size() means nothing but white space so far, since a real offset is smaller.
  std::size_t begin = s.size();
  std::size_t end = 0;
  each_char(s, [&](UChar32 c, std::size_t at, std::size_t len) {
    if (is_space(c)) return;
    if (begin == s.size()) begin = at;
    end = at + len;
  });
  if (begin == s.size()) return s.substr(0, 0);
  return s.substr(begin, end - begin);
}

std::string fold_space(std::string_view s) {
  std::string out;
  bool in_space = false;
  each_char(s, [&](UChar32 c, std::size_t at, std::size_t len) {
    if (is_space(c)) {
      if (!in_space) out += ' ';
      in_space = true;
      return;
    }
    in_space = false;
    out.append(s.substr(at, len));
  });
  return out;
}

std::string remove_space_and(std::string_view s, std::string_view also) {
  std::string out;
  each_char(s, [&](UChar32 c, std::size_t at, std::size_t len) {
    if (is_space(c)) return;
    // The range test comes before the cast, so a wider code point is never cut down to an ASCII
    // one.
    if (c >= 0 && c < 0x80 && also.find(static_cast<char>(c)) != std::string_view::npos) return;
    out.append(s.substr(at, len));
  });
  return out;
}

std::string upper(std::string_view s) { return map_case(s, &ucasemap_utf8ToUpper); }
std::string lower(std::string_view s) { return map_case(s, &ucasemap_utf8ToLower); }

std::string sanitized(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  each_char(s, [&](UChar32 c, std::size_t at, std::size_t len) {
    if (c < 0)
      out += "\xEF\xBF\xBD";
    else
      out.append(s.substr(at, len));
  });
  return out;
}

}  // namespace dv::rules::text

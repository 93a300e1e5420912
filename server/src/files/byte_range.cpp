/*
 * Turns a Range header into a span inside a file of the given size.
 */
#include "files/byte_range.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace dv::files {
namespace {

// Trailing text such as "5x" fails the end check, and a number too large for 64 bits fails as an
// error.
std::optional<std::int64_t> number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

ByteRange byte_range(std::string_view header, std::int64_t size) {
  constexpr std::string_view unit = "bytes=";
  if (!header.starts_with(unit)) return {};
  const auto spec = header.substr(unit.size());
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return {};
  const auto first_text = spec.substr(0, dash);
  const auto last_text = spec.substr(dash + 1);

  if (first_text.empty()) {  // the last n bytes
    const auto suffix = number(last_text);
    if (!suffix) return {};
    if (*suffix == 0 || size == 0) return {ByteRange::Kind::unsatisfiable};
    // With size 1000, "bytes=-500" gives 500 bytes from 500; a suffix of 2000 gives all 1000 from
    // 0.
    const auto length = std::min(*suffix, size);
    return {ByteRange::Kind::part, size - length, length};
  }
  const auto first = number(first_text);
  const auto last = last_text.empty() ? std::optional(size - 1) : number(last_text);
  if (!first || !last) return {};
  // Tested before the order of the ends: in an empty file "bytes=0-" has last -1 and must come out
  // unsatisfiable, not whole.
  if (*first >= size) return {ByteRange::Kind::unsatisfiable};
  if (*last < *first) return {};
  // Both ends are inclusive, hence the + 1: 0-499 is 500 bytes.
  return {ByteRange::Kind::part, *first, std::min(*last, size - 1) - *first + 1};
}

}  // namespace dv::files

#include "update/version.hpp"

#include <algorithm>
#include <charconv>

namespace dv::update {

namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<unsigned long long> numeric(std::string_view s) {
  // Refuses leading zeros: "0" is valid, "01" is not.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  unsigned long long value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // A value too large for the type gives nullopt instead of wrapping round.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool valid_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Empty parts are kept, and empty text gives one empty part. That is how "1.0.0-" and "1..0" come
// to be refused. The views point into `s`.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto end = s.find(sep, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

int compare_identifiers(std::string_view a, std::string_view b) {
  const bool na = all_digits(a), nb = all_digits(b);
  if (na && nb) {
    // Without leading zeros the longer number is the larger: "9" sorts before "10" because 1 < 2.
    // Equal lengths compare correctly as text.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
  }
  if (na != nb) return na ? -1 : 1;  // numeric identifiers sort first
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

}  // namespace

std::string_view strip_v(std::string_view text) {
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  return text;
}

std::optional<SemVer> parse_version(std::string_view text) {
  text = strip_v(text);
  // Build metadata goes first, since it may contain a "-" that would otherwise be taken for the
  // start of a pre-release, as in "1.0.0+a-b". It is checked but not stored.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (const auto part : split(text.substr(plus + 1), '.'))
      if (!valid_identifier(part)) return std::nullopt;
    text = text.substr(0, plus);
  }
  SemVer version;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    for (const auto part : split(text.substr(dash + 1), '.')) {
      // Letters and hyphens lift the number rules: "01a" is accepted, "01" is not.
      if (!valid_identifier(part) || (all_digits(part) && !numeric(part))) return std::nullopt;
      version.pre_release.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = numeric(core[0]), minor = numeric(core[1]), patch = numeric(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

int compare(const SemVer& a, const SemVer& b) {
  for (const auto& [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}})
    if (x != y) return x < y ? -1 : 1;
  // A pre-release sorts before its release.
  if (a.pre_release.empty() || b.pre_release.empty())
    return a.pre_release.empty() == b.pre_release.empty() ? 0 : a.pre_release.empty() ? 1 : -1;
  const auto n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i)
    if (const int c = compare_identifiers(a.pre_release[i], b.pre_release[i]); c != 0) return c;
  return a.pre_release.size() == b.pre_release.size() ? 0 : a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

}  // namespace dv::update

#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dv::update {

struct SemVer {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
};

// Semantic version; leading "v" characters are ignored, build metadata too.
std::optional<SemVer> parse_version(std::string_view text);

// <0, 0, >0 in semantic-version precedence.
int compare(const SemVer& a, const SemVer& b);

std::string_view strip_v(std::string_view text);

}  // namespace dv::update

#include "platform/versions.hpp"

#include <cctype>
#include <cstdint>

namespace dv::platform {
namespace {

// The number at the front of the next dotted part; a part without digits counts as 0.
std::uint64_t next_part(std::string_view& text) {
  std::uint64_t value = 0;
  size_t i = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + static_cast<unsigned>(text[i] - '0');
  auto dot = text.find('.', i);
  text.remove_prefix(dot == std::string_view::npos ? text.size() : dot + 1);
  return value;
}

}  // namespace

int compare_versions(std::string_view a, std::string_view b) {
  while (!a.empty() || !b.empty()) {
    auto left = next_part(a), right = next_part(b);
    if (left != right) return left < right ? -1 : 1;
  }
  return 0;
}

}  // namespace dv::platform

/*
 * Decides from a URL's text alone whether it may be opened, comparing its scheme in lower case so
 * that "HTTPS:" also matches.
 */
#include "commands/open_url.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace dv::commands {

std::optional<std::string> refuse_url(const std::string& url) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "mailto", "tel"};
  const auto colon = url.find(':');
  // Without a colon the scheme becomes empty and matches nothing in the list.
  std::string scheme = url.substr(0, colon == std::string::npos ? 0 : colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  // Control characters could split what the opener sees into something else.
  const bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
  const bool web = scheme == "http" || scheme == "https";
  const bool has_host = !web || (url.compare(colon + 1, 2, "//") == 0 && url.size() > colon + 3);
  if (clean && has_host && std::find(kSchemes.begin(), kSchemes.end(), scheme) != kSchemes.end()) return std::nullopt;
  return "Not allowed to open url " + url;
}

}  // namespace dv::commands

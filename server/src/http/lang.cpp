#include "http/lang.hpp"

namespace dv::http {

// The first listed language we serve wins; quality values are not weighed,
// because clients send exactly one tag.
Lang lang_from_header(std::string_view header) {
  while (!header.empty()) {
    auto comma = header.find(',');
    auto item = header.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    auto tag = item.substr(0, item.find_first_of(";-_ "));
    if (tag.size() == 2) {
      auto lower = [](char c) { return static_cast<char>(c | 0x20); };
      if (lower(tag[0]) == 'e' && lower(tag[1]) == 'n') return Lang::en;
      if (lower(tag[0]) == 'a' && lower(tag[1]) == 'r') return Lang::ar;
    }
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  return Lang::ar;
}

}  // namespace dv::http

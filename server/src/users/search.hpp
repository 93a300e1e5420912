#pragma once
// What list searches share: a LIKE pattern that finds the typed text
// anywhere (its own % and _ taken literally, with ESCAPE '\'), and the
// typed text as a phone number when it is one.
#include <string>
#include <string_view>

#include "rules/normalize.hpp"

namespace dv::users {

inline std::string like_pattern(std::string_view text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

// The normalised phone, or a text no stored phone equals.
inline std::string phone_to_match(std::string_view text) { return rules::normalize_phone(text).value_or("\x01"); }

}  // namespace dv::users

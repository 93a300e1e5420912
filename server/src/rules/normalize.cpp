/*
 * Brings typed phone numbers, digits and plates to one form and tests e-mail addresses, keeping no
 * state between calls. A phone number passes through a chain: its length is checked as typed,
 * separators go, Arabic digits become ASCII, a country prefix is added, and only then is the shape
 * tested. The helpers in between refuse nothing, so that last test decides whether the rewritten
 * number stands. An e-mail address is split at its first @ and each half is scanned on its own.
 */
#include "rules/normalize.hpp"

#include <algorithm>

#include "rules/text.hpp"

namespace dv::rules {
namespace {

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), ascii_digit); }

// U+0660..U+0669 are D9 A0..D9 A9 in UTF-8.
std::string ascii_digits(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A D9 as the last byte gets 0 here, which is outside A0..A9, so it is copied unchanged.
    const auto next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0u;
    if (static_cast<unsigned char>(s[i]) == 0xD9 && next >= 0xA0 && next <= 0xA9) {
      out += static_cast<char>('0' + (next - 0xA0));
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string with_country_prefix(std::string s) {
  // Tested first, so 0012345678 becomes +12345678 and is not taken for a ten-digit local number.
  // 0912345601, 912345601 and 249912345601 all end as +249912345601; what fits no case goes on
  // unchanged.
  if (s.starts_with("00")) return "+" + s.substr(2);
  if (s.size() == 10 && s[0] == '0' && all_digits(s)) return "+249" + s.substr(1);
  if (s.size() == 12 && s.starts_with("249") && all_digits(s)) return "+" + s;
  if (s.size() == 9 && (s[0] == '1' || s[0] == '9') && all_digits(s)) return "+249" + s;
  return s;
}

bool is_international(std::string_view s) {
  // The plus and 8 to 15 digits; the size test also guards the reads of s[0] and digits[0].
  if (s.size() < 9 || s.size() > 16 || s[0] != '+') return false;
  const auto digits = s.substr(1);
  return digits[0] != '0' && all_digits(digits);
}

bool label_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || ascii_digit(c); }

bool local_char(char c) { return label_char(c) || c == '_' || c == '\'' || c == '+' || c == '-'; }

bool valid_local_part(std::string_view local) {
  if (local.empty() || local.back() == '\'') return false;
  bool after_dot = true;  // the start counts as one: no leading dot
  for (char c : local) {
    if (c == '.') {
      if (after_dot) return false;
      after_dot = true;
    } else if (local_char(c)) {
      after_dot = false;
    } else {
      return false;
    }
  }
  return !after_dot;
}

bool valid_domain(std::string_view domain) {
  const auto last_dot = domain.rfind('.');
  if (last_dot == std::string_view::npos) return false;
  const auto top = domain.substr(last_dot + 1);
  const auto ascii_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (top.size() < 2 || !std::all_of(top.begin(), top.end(), ascii_letter)) return false;
  std::string_view labels = domain.substr(0, last_dot + 1);  // each label followed by its dot
  while (!labels.empty()) {
    const auto dot = labels.find('.');
    const auto label = labels.substr(0, dot);
    if (label.empty() || !label_char(label[0])) return false;
    for (char c : label)
      if (!label_char(c) && c != '-') return false;
    // The view ends in a dot, so find always hits and this leaves the next label or nothing.
    labels.remove_prefix(dot + 1);
  }
  return true;
}

}  // namespace

// In UTF-8: U+0660..U+0669 are D9 A0..A9, U+066B is D9 AB, U+06F0..U+06F9 are DB B0..B9.
std::string western_digits(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const auto next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0u;
    if (lead == 0xD9 && next >= 0xA0 && next <= 0xA9) {
      out += static_cast<char>('0' + (next - 0xA0));
    } else if (lead == 0xDB && next >= 0xB0 && next <= 0xB9) {
      out += static_cast<char>('0' + (next - 0xB0));
    } else if (lead == 0xD9 && next == 0xAB) {
      out += '.';
    } else {
      out += s[i];
      continue;
    }
    // Two bytes were read as one character: DB B5 gives 5, and this steps past the B5.
    ++i;
  }
  return out;
}

std::optional<std::string> normalize_phone(std::string_view given) {
  const auto length = text::utf16_length(given);
  if (!length || *length > kPhoneMaxGiven) return std::nullopt;
  // Separators and two-byte digits must go first, because the prefix cases count bytes.
  auto number = with_country_prefix(ascii_digits(text::remove_space_and(given, "-().")));
  if (!is_international(number)) return std::nullopt;
  return number;
}

std::string normalize_plate(std::string_view given) { return text::fold_space(text::upper(text::trim(given))); }

bool is_email(std::string_view s) {
  // A second @ lands in the domain half, which refuses it.
  const auto at = s.find('@');
  if (at == std::string_view::npos) return false;
  return valid_local_part(s.substr(0, at)) && valid_domain(s.substr(at + 1));
}

}  // namespace dv::rules

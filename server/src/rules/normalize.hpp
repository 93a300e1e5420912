#pragma once
// The text normalisations other modules share with the request rules.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dv::rules {

// The longest phone number accepted as given, in UTF-16 units.
inline constexpr std::size_t kPhoneMaxGiven = 30;

// A phone number as typed (local "0" + nine digits, "00" or "249" prefixes,
// Arabic-Indic digits, separators) to "+" and 8 to 15 digits; nullopt when
// it is no phone number or longer than kPhoneMaxGiven as given.
std::optional<std::string> normalize_phone(std::string_view text);

// Arabic-Indic (U+0660..U+0669) and Extended Arabic-Indic (U+06F0..U+06F9)
// digits as 0-9 and the Arabic decimal separator (U+066B) as "."; the rest
// as given. For numbers and codes typed on an Arabic keyboard; the phone rule
// reads only U+0660..U+0669 itself.
std::string western_digits(std::string_view text);

// Trimmed, upper-cased, each run of white space one space.
std::string normalize_plate(std::string_view text);

// The whole text is an e-mail address (already trimmed and lower-cased).
bool is_email(std::string_view text);

}  // namespace dv::rules

// The normalisers other modules call directly.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rules/normalize.hpp"
#include "rules/text.hpp"

namespace dv::rules {
namespace {

// Calls the normalisers and text helpers straight, with no rule or field presence around them, and
// compares exact results. The phone and digit tests walk tables and trace the given text, so a
// failing row names its input; the shorter tests state each call directly. Phones and lengths come
// back as an optional, where nullopt means refused.
struct PhoneCase {
  std::string given;
  std::optional<std::string> normalised;
};

TEST(NormalizePhone, LocalAndInternationalForms) {
  // The shared answer of the local rows: +249 takes the place of the leading 0, so 0912345678 and
  // the nine digits 912345678 both end here.
  const std::optional<std::string> sudan = "+249912345678";
  // Some literals are split because a hex escape takes in the hex digits after it: \xA0 directly
  // before 345 would be read as one escape. In the length rows the spaced digits take 19
  // characters, so 11 more spaces make 30 and pass, and 12 make 31 and fail.
  const std::vector<PhoneCase> cases = {
      // a local number in its written variants
      {"0912345678", sudan},
      {"\xD9\xA0\xD9\xA9\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6\xD9\xA7\xD9\xA8", sudan},
      {"091 234 5678", sudan},
      {"091-234-5678", sudan},
      {"(091) 234.5678", sudan},
      {"0912\xC2\xA0"
       "345\xE2\x80\xAF"
       "678",
       sudan},  // no-break spaces
      {"\xD9\xA0\xD9\xA9\xD9\xA1 \xD9\xA2\xD9\xA3\xD9\xA4-\xD9\xA5\xD9\xA6\xD9\xA7\xD9\xA8", sudan},
      // nine digits starting 9 or 1
      {"912345678", sudan},
      {"123456789", "+249123456789"},
      {"512345678", std::nullopt},
      // country prefixes
      {"00447911123456", "+447911123456"},
      {"249912345678", sudan},
      {"+249 91 234 5678", sudan},
      {"+12345678", "+12345678"},                // 8 digits
      {"+123456789012345", "+123456789012345"},  // 15 digits
      {"+1234567", std::nullopt},                // 7 digits
      {"+1234567890123456", std::nullopt},       // 16 digits
      {"+0123456789", std::nullopt},
      {"0012", std::nullopt},
      {"0912345678 ext 1", std::nullopt},
      {"++249912345678", std::nullopt},
      {"", std::nullopt},
      // 30 characters as given, counted in UTF-16 units not bytes
      {"0 9 1 2 3 4 5 6 7 8" + std::string(11, ' '), sudan},
      {"0 9 1 2 3 4 5 6 7 8" + std::string(12, ' '), std::nullopt},
      {"\xD9\xA0\xD9\xA0\xD9\xA4\xD9\xA4 \xD9\xA7\xD9\xA9\xD9\xA1\xD9\xA1 \xD9\xA1\xD9\xA2\xD9\xA3"
       "\xD9\xA4\xD9\xA5\xD9\xA6",
       "+447911123456"},
      {"09123\xFF"
       "45678",
       std::nullopt},  // invalid UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(normalize_phone(c.given), c.normalised);
  }
}

TEST(WesternDigits, ArabicDigitsAndDecimalSeparatorAsTyped) {
  struct Case {
    std::string given;
    std::string western;
  };
  // 0xD9 and 0xDB also begin letters and signs, so the second byte has to decide: after 0xD9, A0
  // to A9 are digits, while 9F and AA stay as they are.
  const std::vector<Case> cases = {
      {"\xD9\xA0\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6\xD9\xA7\xD9\xA8\xD9\xA9", "0123456789"},
      {"\xDB\xB0\xDB\xB1\xDB\xB2\xDB\xB3\xDB\xB4\xDB\xB5\xDB\xB6\xDB\xB7\xDB\xB8\xDB\xB9", "0123456789"},
      {"\xD9\xA1\xD9\xAB\xD9\xA5", "1.5"},  // Arabic decimal separator
      {"\xD9\xA1\xD9\xAC\xD9\xA0\xD9\xA0\xD9\xA0",
       "1\xD9\xAC"
       "000"},  // thousands separator kept
      {"\xD9\xA0\xD9\xA1\xD9\xA2\xD9\xA3-\xDB\xB4\xDB\xB5\xDB\xB6", "0123-456"},
      {"FT-\xD9\xA9\xD9\xA9 x", "FT-99 x"},
      {"\xD9\x8A\xDB\x8C", "\xD9\x8A\xDB\x8C"},                                  // letters sharing the lead bytes stay
      {"\xD9\x9F\xD9\xAA\xDB\xAF\xDB\xBA", "\xD9\x9F\xD9\xAA\xDB\xAF\xDB\xBA"},  // next to the digit ranges
      {"\xD9", "\xD9"},                                                          // a lead byte at the end
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(western_digits(c.given), c.western);
  }
}

// A run of mixed or wide white space becomes one space, and text of nothing else ends up empty
// instead of being refused.
TEST(NormalizePlate, TrimsUpperCasesAndFoldsWhiteSpace) {
  EXPECT_EQ(normalize_plate("  ab   12 "), "AB 12");
  EXPECT_EQ(normalize_plate("kh\t\t1234"), "KH 1234");
  EXPECT_EQ(normalize_plate("\xC2\xA0"
                            "a\xE3\x80\x80"
                            "b"),
            "A B");
  EXPECT_EQ(normalize_plate("   "), "");
}

TEST(IsEmail, WholeTextMustMatch) {
  EXPECT_TRUE(is_email("a.b@c.io"));
  EXPECT_FALSE(is_email("a.b@c.io "));
  EXPECT_FALSE(is_email("a.b@c.io\n"));
  EXPECT_FALSE(is_email(""));
}

// The count is neither bytes nor code points: F0 9F 98 80 is four bytes and one code point, but
// two units.
TEST(Utf16Length, CountsSurrogatePairsAndRefusesInvalidBytes) {
  EXPECT_EQ(text::utf16_length("abc"), 3u);
  EXPECT_EQ(text::utf16_length("\xD8\xA7\xD9\x84"), 2u);
  EXPECT_EQ(text::utf16_length("\xF0\x9F\x98\x80"), 2u);
  EXPECT_EQ(text::utf16_length("\xED\xA0\x80"), std::nullopt);  // an encoded surrogate
  EXPECT_EQ(text::utf16_length("\xC0\xAF"), std::nullopt);      // overlong
  EXPECT_EQ(text::utf16_length("\xF0\x9F\x98"), std::nullopt);  // cut short
}

}  // namespace
}  // namespace dv::rules

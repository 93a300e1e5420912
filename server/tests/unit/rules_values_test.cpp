// Each value rule under its presences: what passes, what it is kept as,
// and the code of each failure.
#include "rules_support.hpp"

namespace dv::rules {
namespace {

using namespace kinds;
using namespace testing;

// Runs each rule through check by way of expect_cases, which puts the rule on a single field "f"
// and sends one object per row, so rows do not affect each other. A two-argument pass expects the
// value back unchanged, a three-argument pass names the normalised value, absent expects the key
// to be left out, and fail expects exactly one error, on "f". The presence settles what a missing,
// null or empty value means before the rule's own checks count. In the tables std::nullopt stands
// for a key that is not sent, while nullptr is a JSON null that is sent.
const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
// Repeating these two shows which measure a limit uses: kEmoji is one code point, two units and
// four bytes, while kAlef is one code point, one unit and two bytes.
const std::string kAlef = "\xD8\xA7";           // U+0627, one unit, two bytes

TEST(RuleText, RequiredTextIsTrimmedAndCountedInUtf16Units) {
  // Trimming comes before counting, so three spaces shrink to nothing and miss the minimum of 1.
  // The limit is in units: 120 alefs pass with 240 bytes, while 61 emoji are only 61 code points
  // but 122 units and fail. Text that is not valid UTF-8 has no such length and is refused as a
  // wrong type.
  expect_cases(text(1, 120), Presence::required,
               {
                   pass("trimmed", "  ab  ", "ab"),
                   pass("unicode white space trimmed",
                        "\xE3\x80\x80"
                        "ab\xC2\xA0\n",
                        "ab"),
                   pass("inner spaces kept", " a  b ", "a  b"),
                   pass("120 characters", repeat("x", 120)),
                   pass("60 astral characters are 120 units", repeat(kEmoji, 60)),
                   pass("120 Arabic letters (240 bytes)", repeat(kAlef, 120)),
                   fail("121 characters", repeat("x", 121), "too_big"),
                   fail("61 astral characters are 122 units", repeat(kEmoji, 61), "too_big"),
                   fail("only spaces", "   ", "too_small"),
                   fail("empty", "", "too_small"),
                   fail("not sent", std::nullopt, "invalid_type"),
                   fail("null", nullptr, "invalid_type"),
                   fail("number", 5, "invalid_type"),
                   fail("invalid UTF-8", "ab\xFF\xFE", "invalid_type"),
                   fail("truncated sequence", "ab\xE3\x80", "invalid_type"),
               });
}

TEST(RuleText, OptionalTextTreatsEmptyAndNullAsAbsent) {
  // Emptiness is judged on the text as sent, before trimming. "" is therefore left out of the
  // result, but three spaces reach the rule, are trimmed to "" and are kept, because text_upto
  // sets no minimum. The limit of 10 applies after trimming, so 14 sent characters with 2 spaces
  // at each end still pass.
  expect_cases(text_upto(10), Presence::empty_absent,
               {
                   absent("not sent", std::nullopt),
                   absent("empty", ""),
                   absent("null", nullptr),
                   pass("spaces become an empty text", "   ", ""),
                   pass("trimmed", " note ", "note"),
                   pass("10 after trimming", "  " + repeat("x", 10) + "  ", repeat("x", 10)),
                   fail("11 after trimming", repeat("x", 11), "too_big"),
                   fail("number", 1, "invalid_type"),
               });
}

TEST(RuleText, PlainTextIsKeptAsGiven) {
  // Nothing is trimmed, so " abcd " counts as 6 against the limit of 5, though its letters alone
  // would fit. A required field may still be empty here: Presence::required refuses a missing key,
  // not an empty text.
  expect_cases(plain_text(5), Presence::required,
               {
                   pass("empty", ""),
                   pass("spaces kept", " a b "),
                   fail("6 with spaces", " abcd ", "too_big"),
                   fail("not sent", std::nullopt, "invalid_type"),
                   fail("null", nullptr, "invalid_type"),
               });
}

TEST(RuleText, OneLineTextRefusesWhatBreaksACell) {
  // Trimming runs before the search for forbidden characters, which is why a tab or line break
  // passes at an end and fails inside. Control characters, the line separator and the direction
  // override and isolate are refused, while the right-to-left mark and the zero-width non-joiner
  // stay, since ordinary Arabic-script text uses them. The NUL row passes a length of 3 because a
  // std::string built from the bare literal would stop at "a".
  expect_cases(line(1, 120), Presence::required,
               {
                   pass("trimmed, so a tab or line break at an end goes", "\tOmer\r\n", "Omer"),
                   pass("inner spaces kept", "Ali  Omer"),
                   pass("separators of a spreadsheet are plain text", "Ali;=1+2;x"),
                   pass("Arabic with a right-to-left mark",
                        "\xE2\x80\x8F"
                        "عثمان النور"),
                   pass("zero-width non-joiner",
                        "a\xE2\x80\x8C"
                        "b"),
                   fail("inner tab", "Omer\t=3+4", "invalid_chars"),
                   fail("inner line feed", "Omer\n=3+4", "invalid_chars"),
                   fail("inner carriage return", "Omer\r=3+4", "invalid_chars"),
                   fail("NUL", std::string("a\0b", 3), "invalid_chars"),
                   fail("escape", "a\x1B[2Jb", "invalid_chars"),
                   fail("delete",
                        "a\x7F"
                        "b",
                        "invalid_chars"),
                   fail("C1 next line",
                        "a\xC2\x85"
                        "b",
                        "invalid_chars"),
                   fail("line separator",
                        "a\xE2\x80\xA8"
                        "b",
                        "invalid_chars"),
                   fail("right-to-left override",
                        "a\xE2\x80\xAE"
                        "gnp.exe",
                        "invalid_chars"),
                   fail("left-to-right isolate",
                        "a\xE2\x81\xA6"
                        "b",
                        "invalid_chars"),
                   fail("121 characters", repeat("x", 121), "too_big"),
               });
  // Texts of several lines keep their line breaks and tabs.
  expect_cases(text_upto(20), Presence::required, {pass("notes", "line 1\n\tline 2")});
}

TEST(RuleText, NumbersOfRecordKeepWesternDigits) {
  // The first row sits exactly on the limit: four digits, a hyphen and three digits are 8 units
  // once trimmed, although they take 15 bytes. Each digit is exchanged for one Western digit, so
  // the count is the same before and after; nine Arabic-Indic digits are 9 units and fail.
  expect_cases(
      numeral_line(1, 8), Presence::required,
      {
          pass("Arabic-Indic digits", " \xD9\xA0\xD9\xA1\xD9\xA2\xD9\xA3-\xD9\xA4\xD9\xA5\xD9\xA6 ", "0123-456"),
          pass("Extended Arabic-Indic digits", "FT-\xDB\xB9\xDB\xB8", "FT-98"),
          pass("Latin as given", "KHB-0012"),
          fail("counted as typed", repeat("\xD9\xA1", 9), "too_big"),
          fail("spaces only", "  ", "too_small"),
          fail("inner line feed", "12\n34", "invalid_chars"),
      });
  // Names keep the digits typed.
  expect_cases(line(1, 8), Presence::required, {pass("Arabic-Indic digits", "\xD9\xA1\xD9\xA2")});
}

TEST(RulePhone, NormalisesOrNamesTheFailure) {
  // The length is checked on the text as given, before separators are dropped. "0912345678" with
  // 21 spaces behind it is 31 characters and fails as too_big, though its digits alone are a good
  // number. Text that yields no number gets the code phone, and so does an empty text, which has
  // no too_small of its own.
  expect_cases(phone(), Presence::required,
               {
                   pass("local number", "0912345678", "+249912345678"),
                   pass("30 characters as given", "0 9 1 2 3 4 5 6 7 8" + repeat(" ", 11), "+249912345678"),
                   fail("31 characters as given", "0912345678" + repeat(" ", 21), "too_big"),
                   fail("not a number", "call me", "phone"),
                   fail("empty", "", "phone"),
                   fail("number value", 912345678, "invalid_type"),
                   fail("not sent", std::nullopt, "invalid_type"),
               });
}

TEST(RulePassword, EightCharactersToSeventyTwoBytesUntrimmed) {
  // The two bounds use different measures. The minimum of 8 counts UTF-16 units, so six letters
  // and one emoji pass as 6 + 2 = 8. The maximum of 72 counts UTF-8 bytes, so 36 alefs pass as 36
  // * 2 = 72 and 37 fail as 74. The upper failure has its own code, too_long, where other texts
  // give too_big. Trimming would change the password, so spaces at the start count and stay.
  expect_cases(password(), Presence::required,
               {
                   pass("exactly 8", "12345678"),
                   pass("spaces count and are kept", "  123456"),
                   pass("36 Arabic letters, 72 bytes", repeat(kAlef, 36)),
                   pass("18 astral characters, 72 bytes", repeat(kEmoji, 18)),
                   pass("7 characters, one astral: 8 units", "abcdef" + kEmoji),
                   fail("7 characters", "1234567", "too_small"),
                   fail("37 Arabic letters, 74 bytes", repeat(kAlef, 37), "too_long"),
                   fail("73 ASCII", repeat("a", 73), "too_long"),
                   fail("number", 12345678, "invalid_type"),
                   fail("not sent", std::nullopt, "invalid_type"),
               });
}

TEST(RuleEmail, TrimmedLowerCasedThenMatched) {
  const std::string local64 = repeat("a", 64);
  // The domain is 121 letters plus the 4 characters of ".com", which gives the 125 in the sum. One
  // more "a" in front makes 191 and passes the limit of 190.
  const std::string at190 = local64 + "@" + repeat("b", 121) + ".com";  // 64 + 1 + 125
  // Lower-casing has to come before matching: the Kelvin sign is not ASCII, but its lower case is
  // a plain k, so the address then matches. An accented e stays outside ASCII after lower-casing
  // and fails. Empty text and spaces give invalid_format, not too_small, because the pattern is
  // what refuses them.
  expect_cases(email(), Presence::required,
               {
                   pass("trimmed and lower-cased", " Sara.Ali@Example.COM ", "sara.ali@example.com"),
                   pass("apostrophe inside, plus and hyphen", "o'neil+x-y@mail.co", "o'neil+x-y@mail.co"),
                   pass("sub-domains with hyphens", "a@mail-1.example.org"),
                   pass("underscore last", "a_@x.io"),
                   pass("Kelvin sign lower-cases to k", "\xE2\x84\xAA@x.io", "k@x.io"),
                   pass("190 characters", at190),
                   fail("191 characters", "a" + at190, "too_big"),
                   fail("apostrophe last in local part", "abc'@x.io", "invalid_format"),
                   fail("leading dot", ".a@x.io", "invalid_format"),
                   fail("trailing dot", "a.@x.io", "invalid_format"),
                   fail("double dot", "a..b@x.io", "invalid_format"),
                   fail("no local part", "@x.io", "invalid_format"),
                   fail("no dot in domain", "a@localhost", "invalid_format"),
                   fail("one-letter top label", "a@x.c", "invalid_format"),
                   fail("digit in top label", "a@x.c0m", "invalid_format"),
                   fail("label starting with hyphen", "a@-x.io", "invalid_format"),
                   fail("empty label", "a@x..io", "invalid_format"),
                   fail("two at signs", "a@b@x.io", "invalid_format"),
                   fail("non-ASCII letter", "\xC3\xA9@x.io", "invalid_format"),
                   fail("only spaces", "   ", "invalid_format"),
                   fail("empty", "", "invalid_format"),
                   fail("not sent", std::nullopt, "invalid_type"),
               });
}

TEST(RuleEmail, OptionalEmailOfSpacesStillFails) {
  // As with optional text, only "" counts as empty, and spaces go on to the rule. There text_upto
  // keeps the trimmed "", whereas here the empty result does not match an address and fails.
  expect_cases(email(), Presence::empty_absent,
               {
                   absent("empty", ""),
                   absent("null", nullptr),
                   absent("not sent", std::nullopt),
                   fail("spaces", "  ", "invalid_format"),
                   pass("address", "A@B.io", "a@b.io"),
               });
}

TEST(RuleId, ExactlyTwentySixCharacters) {
  const std::string id26 = "01HZX3J8Q4V6W7Y9ABCDEFGHJK";
  // An optional field may be missing but may not be null, unlike one under empty_absent. Dropping
  // the first character of id26 leaves 25 and adding one makes 27, so both sides of the exact
  // length are covered.
  expect_cases(id(), Presence::optional,
               {
                   pass("26", id26),
                   absent("not sent", std::nullopt),
                   fail("25", id26.substr(1), "too_small"),
                   fail("27", id26 + "M", "too_big"),
                   fail("number", 26, "invalid_type"),
                   fail("null", nullptr, "invalid_type"),
               });
}

TEST(RuleNumber, PositiveAmountInHundredths) {
  // The test for hundredths has to allow for binary fractions, yet only just. 0.07 * 100 comes out
  // as 7.000000000000001 in doubles, so asking for an exact whole product would refuse a good
  // amount. 0.1 + 0.2 is 0.30000000000000004, which is not the double written as 0.3, and must
  // still fail. Zero is outside the range, while the upper bound itself is inside.
  expect_cases(positive_amount(100'000), Presence::required,
               {
                   pass("0.01", 0.01),
                   pass("0.07 despite binary rounding", 0.07),
                   pass("19.99", 19.99),
                   pass("100000", 100000),
                   pass("1.1", 1.1),
                   fail("0", 0, "too_small"),
                   fail("negative", -1, "too_small"),
                   fail("0.015", 0.015, "not_multiple_of"),
                   fail("0.1 + 0.2 as computed", 0.1 + 0.2, "not_multiple_of"),
                   fail("100000.01", 100000.01, "too_big"),
                   fail("numeric text", "5", "invalid_type"),
                   fail("flag", true, "invalid_type"),
                   fail("null", nullptr, "invalid_type"),
               });
}

TEST(RuleNumber, AmountsAsTextTakeTheArabicDecimalSeparator) {
  // read_from_text turns the text into a number first and then lets the inner rule judge it. The
  // Arabic decimal separator becomes a dot, so the first row reads as 12.5. The thousands
  // separator is not converted, so that text fails as a whole instead of being read as 1 or 1000.
  // The last row reads as 0.005, a proper number that the inner rule refuses for its third place.
  expect_cases(read_from_text(positive_amount(1e6)), Presence::required,
               {
                   pass("Arabic-Indic with separator", "\xD9\xA1\xD9\xA2\xD9\xAB\xD9\xA5", 12.5),
                   pass("Latin", "12.50", 12.5),
                   fail("thousands separator", "\xD9\xA1\xD9\xAC\xD9\xA0\xD9\xA0\xD9\xA0", "invalid_type"),
                   fail("three places", "\xD9\xA0\xD9\xAB\xD9\xA0\xD9\xA0\xD9\xA5", "not_multiple_of"),
               });
}

TEST(RuleNumber, PriceUpToOneBillion) {
  // Near one billion neighbouring doubles lie about 0.00000012 apart, so 999999999.99 is stored
  // with a small error that must be forgiven. Close to zero a value of 0.0000001 must still be
  // refused. A fixed allowance would have to fit between the two, so take care when changing how
  // hundredths are tested.
  expect_cases(price(), Presence::required,
               {
                   pass("one billion as an integer", 1'000'000'000),
                   pass("one billion as a float", 1e9),
                   pass("100000.01", 100000.01),
                   pass("999999999.99", 999999999.99),
                   fail("one billion and a cent", 1000000000.01, "too_big"),
                   fail("one ten-millionth", 1e-7, "not_multiple_of"),
                   fail("three places", 12.345, "not_multiple_of"),
               });
}

TEST(RuleNumber, BoundsIncludeBothEnds) {
  // There is no step here, unlike the amounts: 15.123456789 is kept with its whole fraction, and
  // only the range can refuse a number.
  expect_cases(number(8, 23.5), Presence::required,
               {
                   pass("8", 8),
                   pass("23.5", 23.5),
                   pass("fractions of any length", 15.123456789),
                   fail("7.99", 7.99, "too_small"),
                   fail("23.51", 23.51, "too_big"),
               });
  // A second range shows that the bounds follow the arguments: 39.51 is over this maximum of 39.5.
  expect_cases(number(21, 39.5), Presence::required,
               {
                   pass("21", 21),
                   fail("39.51", 39.51, "too_big"),
               });
}

TEST(RuleNumber, WholeNumbersRefuseFractions) {
  // Wholeness is judged before the range, so 300.5 fails as invalid_type although it is also above
  // 200. A float without a fraction counts as whole, which is why 2.0 passes.
  expect_cases(whole(1, 200), Presence::required,
               {
                   pass("1", 1),
                   pass("200", 200),
                   pass("2.0 is whole and kept as 2", 2.0, 2),
                   fail("201", 201, "too_big"),
                   fail("0", 0, "too_small"),
                   fail("1.5", 1.5, "invalid_type"),
                   fail("fraction outside the range", 300.5, "invalid_type"),
                   fail("numeric text", "3", "invalid_type"),
               });
  // Leaving out the maximum does not leave the rule open. 9007199254740992 is 2 to the power 53,
  // from where doubles can no longer tell each integer from the next, and it is already refused.
  // 1e300 has no fraction, so it gets past the whole-number test and fails on size.
  expect_cases(whole(1), Presence::required,
               {
                   pass("large", 1'000'000),
                   fail("beyond exact integers", 9007199254740992.0, "too_big"),
                   fail("huge", 1e300, "too_big"),
               });
}

TEST(RuleNumber, SortPositionDefaultsToZero) {
  // The last argument is the fallback that is filled in when the key is missing. A null that was
  // sent does not take the default and fails. Both ends, 0 and 1000, belong to the range.
  expect_cases(sort_position(), Presence::defaulted,
               {
                   pass("not sent", std::nullopt, 0),
                   pass("1000", 1000),
                   fail("1001", 1001, "too_big"),
                   fail("-1", -1, "too_small"),
                   fail("2.5", 2.5, "invalid_type"),
                   fail("null", nullptr, "invalid_type"),
               },
               0);
}

TEST(RuleNumber, RateMayBeNullButMustBeSent) {
  // Null is a value of its own here. The two-argument pass expects "f" to be present and to hold
  // null, so a rule that dropped the key would fail this row. Leaving the field out is an error,
  // which keeps "no rate" apart from "not said".
  expect_cases(rate(), Presence::required,
               {
                   pass("null", nullptr),
                   pass("0", 0),
                   pass("100000000", 100'000'000),
                   pass("any fraction", 2.125),
                   fail("above", 100'000'000.5, "too_big"),
                   fail("below", -0.01, "too_small"),
                   fail("not sent", std::nullopt, "invalid_type"),
               });
}

TEST(RuleNumber, FormValuesAreReadAsNumbers) {
  // Form fields arrive as text, so "" means nothing was entered and is left out, while two spaces
  // reach the rule and are no number. "12.5" is read as a number and then refused by whole, and
  // "-1" is read and fails on the range with too_small. "inf" is listed because common number
  // parsers accept it.
  expect_cases(read_from_text(whole(0, 200)), Presence::empty_absent,
               {
                   absent("empty text", ""),
                   pass("text", "12", 12),
                   pass("text with spaces", " 7 ", 7),
                   pass("0", "0", 0),
                   pass("a number value too", 3, 3),
                   fail("fraction", "12.5", "invalid_type"),
                   fail("letters", "12a", "invalid_type"),
                   fail("spaces only", "  ", "invalid_type"),
                   fail("infinity", "inf", "invalid_type"),
                   pass("Arabic-Indic digits", "\xD9\xA1\xD9\xA2", 12),
                   pass("Extended Arabic-Indic digits", "\xDB\xB7", 7),
                   fail("201", "201", "too_big"),
                   fail("negative", "-1", "too_small"),
               });
}

TEST(RuleDate, RealCalendarDates) {
  // Shape and calendar failures share the code invalid_format. The leap-year rows cover each
  // branch of the rule: 2024 divides by 4, 1900 divides by 100 but not by 400, and 2000 divides by
  // 400. Unlike the text and number rules, this one neither trims nor converts digits, so a
  // leading space or Arabic-Indic digits fail.
  expect_cases(date(), Presence::required,
               {
                   pass("29 February of a leap year", "2024-02-29"),
                   pass("29 February 2000", "2000-02-29"),
                   pass("31 December", "2025-12-31"),
                   fail("29 February of a common year", "2023-02-29", "invalid_format"),
                   fail("29 February 1900", "1900-02-29", "invalid_format"),
                   fail("31 April", "2024-04-31", "invalid_format"),
                   fail("month 13", "2024-13-01", "invalid_format"),
                   fail("month 00", "2024-00-10", "invalid_format"),
                   fail("day 00", "2024-01-00", "invalid_format"),
                   fail("one-digit month", "2024-1-01", "invalid_format"),
                   fail("with a time", "2024-01-01T10:00", "invalid_format"),
                   fail("leading space", " 2024-01-01", "invalid_format"),
                   fail("Arabic-Indic digits", "\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA4-\xD9\xA0\xD9\xA1-\xD9\xA0\xD9\xA1",
                        "invalid_format"),
                   fail("number", 20240101, "invalid_type"),
               });
}

TEST(RuleBookingStart, DateOrDateWithHoursAndMinutes) {
  // Two exact shapes pass, 10 characters for a date or 16 with hours and minutes, and the value is
  // kept as sent with no time or zone added. The calendar check applies to both shapes, so 29
  // February 2025 fails even with a good time. Hours end at 23 and minutes at 59.
  expect_cases(booking_start(), Presence::required,
               {
                   pass("date alone", "2025-03-01"),
                   pass("date and time", "2025-03-01T09:30"),
                   fail("one-digit hour", "2025-03-01T9:30", "invalid_format"),
                   fail("with seconds", "2025-03-01T09:30:00", "invalid_format"),
                   fail("space for T", "2025-03-01 09:30", "invalid_format"),
                   fail("time zone", "2025-03-01T09:30Z", "invalid_format"),
                   fail("lower-case t", "2025-03-01t09:30", "invalid_format"),
                   pass("last minute of a leap day", "2024-02-29T23:59"),
                   fail("no such day", "2025-02-29T10:00", "invalid_format"),
                   fail("no such date alone", "2025-04-31", "invalid_format"),
                   fail("hour 24", "2025-03-01T24:00", "invalid_format"),
                   fail("minute 60", "2025-03-01T10:60", "invalid_format"),
                   fail("trailing line break", "2025-03-01\n", "invalid_format"),
               });
}

TEST(RuleSixDigitCode, TrimmedSixDigits) {
  // The value stays text, so the leading zero of 012345 survives. A text that is not six digits
  // gets the single code wrong, whatever its length, and an empty one is not taken as absent under
  // Presence::optional. The row with the Arabic separator has six characters, so a length check
  // alone would let it through; each character has to be a digit.
  expect_cases(six_digit_code(), Presence::optional,
               {
                   pass("six digits", "012345"),
                   pass("trimmed", " 123456 ", "123456"),
                   absent("not sent", std::nullopt),
                   fail("five", "12345", "wrong"),
                   fail("seven", "1234567", "wrong"),
                   fail("letter", "12a456", "wrong"),
                   pass("Arabic-Indic digits", "\xD9\xA7\xD9\xA9\xD9\xA9\xD9\xA5\xD9\xA1\xD9\xA7", "799517"),
                   pass("Extended Arabic-Indic digits", " " + repeat("\xDB\xB1", 6) + " ", "111111"),
                   fail("Arabic decimal separator",
                        "123\xD9\xAB"
                        "45",
                        "wrong"),
                   fail("empty", "", "wrong"),
                   fail("spaces only", "      ", "wrong"),
                   fail("number", 123456, "invalid_type"),
               });
}

TEST(RuleFlag, OnlyTrueOrFalse) {
  // Nothing is converted to a flag: the text "true" and the number 1 both fail. The default of
  // false is used for a missing key, not for null.
  expect_cases(flag(), Presence::defaulted,
               {
                   pass("true", true),
                   pass("not sent takes the default", std::nullopt, false),
                   fail("text", "true", "invalid_type"),
                   fail("number", 1, "invalid_type"),
                   fail("null", nullptr, "invalid_type"),
               },
               false);
}

TEST(RuleOneOf, ExactlyOneValueOfTheList) {
  // The comparison is exact, with no trimming or change of case. A number that was sent gives
  // invalid_value, where the text rules answer invalid_type; here that code is what a missing
  // field gets.
  expect_cases(one_of(enums::rental_units), Presence::required,
               {
                   pass("day", "day"),
                   fail("other case", "Day", "invalid_value"),
                   fail("padded", " day", "invalid_value"),
                   fail("empty", "", "invalid_value"),
                   fail("number", 1, "invalid_value"),
                   fail("not sent", std::nullopt, "invalid_type"),
               });
}

TEST(RuleVersion, ThreeDotSeparatedNumbers) {
  // Digits and separators are converted before the shape is checked. In the last row each Arabic
  // decimal separator becomes a dot, so the text turns into 1.2.3 with its three parts. Spaces are
  // not trimmed, so one at the end is enough to fail.
  expect_cases(version(), Presence::optional,
               {
                   pass("1.2.3", "1.2.3"),
                   pass("10.0.12", "10.0.12"),
                   fail("two parts", "1.2", "invalid_format"),
                   fail("four parts", "1.2.3.4", "invalid_format"),
                   fail("empty part", "1..3", "invalid_format"),
                   fail("prefix", "v1.2.3", "invalid_format"),
                   fail("trailing space", "1.2.3 ", "invalid_format"),
                   pass("Arabic-Indic digits", "\xD9\xA1.\xD9\xA2.\xDB\xB3", "1.2.3"),
                   pass("Arabic decimal separators", "\xD9\xA1\xD9\xAB\xD9\xA2\xD9\xAB\xD9\xA3", "1.2.3"),
               });
}

TEST(RulePlate, LengthCheckedBeforeFolding) {
  // The steps run in order: trim, check the length, then fold and upper-case. "ab", 27 spaces and
  // "c" are 30 characters and pass, then fold to "AB C"; with 28 spaces they are 31 and fail,
  // though the folded text would be the same. Upper-casing can lengthen a text, as the sharp s
  // becomes SS, so the kept value need not have the length that was checked.
  expect_cases(plate(), Presence::required,
               {
                   pass("spaces folded, upper-cased", "  ab   12 ", "AB 12"),
                   pass("tabs and line breaks fold too", "kh\t\n 1234", "KH 1234"),
                   pass("30 after trimming, shorter once folded", "ab" + repeat(" ", 27) + "c", "AB C"),
                   pass("Arabic letters unchanged", kAlef + kAlef + " 12", kAlef + kAlef + " 12"),
                   pass("full case mapping",
                        "stra\xC3\x9F"
                        "e 1",
                        "STRASSE 1"),
                   fail("31 after trimming", "ab" + repeat(" ", 28) + "c", "too_big"),
                   fail("one character after trimming", "  a  ", "too_small"),
                   fail("number", 12, "invalid_type"),
               });
}

}  // namespace
}  // namespace dv::rules

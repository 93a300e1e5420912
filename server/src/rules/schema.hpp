#pragma once
// The vocabulary of request rules: a body is a table of fields, each with a
// rule and a presence. Records and lists nest the same field tables, so the
// bodies themselves are data and check() is the only code that reads them.
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "rules/enums.hpp"
#include "rules/rules.hpp"

namespace dv::rules {

class Body;
struct Rule;

// Text counted in UTF-16 code units; trimmed unless `trim` is false. A
// one-line text (names, titles, numbers of record) refuses what breaks a line
// or a table cell: controls, line separators and bidi overrides. A number of
// record (account number, bank reference) keeps Western digits, whatever
// keyboard typed it, so it reads and compares the same everywhere.
struct Text {
  std::size_t min = 0;
  std::size_t max = 0;
  bool trim = true;
  bool one_line = false;
  bool western_digits = false;
};
struct Email {};         // trimmed, lower-cased, pattern, at most 190
struct Phone {};         // at most 30 as given, then the phone normalisation
struct Password {};      // at least 8 characters, at most 72 UTF-8 bytes, not trimmed
struct Id {};            // exactly 26 characters
struct Plate {};         // trimmed text 2-30, then upper-cased with white space folded
struct Date {};          // a real calendar date, YYYY-MM-DD
struct BookingStart {};  // YYYY-MM-DD, optionally followed by THH:MM
struct Version {};       // three dot-separated runs of digits, Arabic digits read as 0-9
struct SixDigitCode {};  // trimmed, then exactly six digits, Arabic digits read as 0-9
struct Flag {};
struct OneOf {
  enums::List values;
};
struct Number {
  double min = 0;
  double max = 0;
  bool above_min = false;  // min itself is refused
  bool whole = false;      // a fraction is `invalid_type`
  bool cents = false;      // a multiple of 0.01
  bool from_text = false;  // a numeric text is read as the number (form bodies), Arabic digits too
};
struct Record {
  std::shared_ptr<const Body> body;
};
struct List {
  std::shared_ptr<const Rule> entry;
  std::size_t min = 0;
  std::size_t max = 0;
  // Entries must differ in this member (empty: in their whole value); only
  // plain values (text, number, flag) are compared.
  std::optional<std::string> unique_by;
};

struct Rule {
  std::variant<Text, Email, Phone, Password, Id, Plate, Date, BookingStart, Version, SixDigitCode, Flag, OneOf, Number,
               Record, List>
      kind;
  bool nullable = false;  // null is accepted and kept
};

enum class Presence {
  required,      // missing is `invalid_type`
  optional,      // missing is left out
  empty_absent,  // missing, null and "" are all left out
  defaulted,     // missing takes the field's fallback
};

struct Field {
  std::string name;
  Rule rule;
  Presence presence = Presence::required;
  Json fallback = nullptr;
};

// A closed record: fields outside the table are `unrecognized_keys`.
class Body {
 public:
  // The one rule across fields a body may carry: it reads the normalised
  // value and names failures in `errors`; a field that already failed its
  // own rule keeps that error.
  using CrossRule = void (*)(const Json& value, FieldErrors& errors);

  explicit Body(std::vector<Field> fields, CrossRule cross = nullptr) : fields_(std::move(fields)), cross_(cross) {}

  const std::vector<Field>& fields() const { return fields_; }
  CrossRule cross() const { return cross_; }

 private:
  std::vector<Field> fields_;
  CrossRule cross_;
};

// Rule constructors, so the tables read like the rule names.
namespace kinds {

inline constexpr double kSafeInteger = 9007199254740991.0;  // 2^53 - 1

inline Rule text(std::size_t min, std::size_t max) { return {Text{min, max, true}}; }
inline Rule text_upto(std::size_t max) { return {Text{0, max, true}}; }
inline Rule line(std::size_t min, std::size_t max) { return {Text{min, max, true, true}}; }
inline Rule line_upto(std::size_t max) { return {Text{0, max, true, true}}; }
inline Rule numeral_line(std::size_t min, std::size_t max) { return {Text{min, max, true, true, true}}; }
inline Rule numeral_line_upto(std::size_t max) { return {Text{0, max, true, true, true}}; }
inline Rule plain_text(std::size_t max) { return {Text{0, max, false}}; }
inline Rule untrimmed_text(std::size_t min, std::size_t max) { return {Text{min, max, false}}; }
inline Rule email() { return {Email{}}; }
inline Rule phone() { return {Phone{}}; }
inline Rule password() { return {Password{}}; }
inline Rule id() { return {Id{}}; }
inline Rule plate() { return {Plate{}}; }
inline Rule date() { return {Date{}}; }
inline Rule booking_start() { return {BookingStart{}}; }
inline Rule version() { return {Version{}}; }
inline Rule six_digit_code() { return {SixDigitCode{}}; }
inline Rule flag() { return {Flag{}}; }
inline Rule one_of(enums::List values) { return {OneOf{values}}; }
inline Rule number(double min, double max) { return {Number{min, max}}; }
inline Rule whole(double min, double max = kSafeInteger) { return {Number{min, max, false, true}}; }
// From `min` to `max`, in steps of 0.01.
inline Rule amount(double min, double max) { return {Number{min, max, false, false, true}}; }
// Above 0, at most `max`, in steps of 0.01.
inline Rule positive_amount(double max) { return {Number{0, max, true, false, true}}; }
inline Rule price() { return positive_amount(1'000'000'000); }
inline Rule rate() { return {Number{0, 100'000'000}, true}; }
inline Rule sort_position() { return whole(0, 1000); }
inline Rule record(std::shared_ptr<const Body> body) { return {Record{std::move(body)}}; }
inline Rule list(Rule entry, std::size_t min, std::size_t max, std::optional<std::string> unique_by = std::nullopt) {
  return {List{std::make_shared<const Rule>(std::move(entry)), min, max, std::move(unique_by)}};
}
inline Rule or_null(Rule rule) {
  rule.nullable = true;
  return rule;
}
inline Rule read_from_text(Rule rule) {
  std::get<Number>(rule.kind).from_text = true;
  return rule;
}

}  // namespace kinds
}  // namespace dv::rules

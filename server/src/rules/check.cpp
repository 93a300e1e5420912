/*
 * Checks a JSON request body against its rule set and builds a new object from the fields that
 * passed, normalized where their rule says so. check() starts a Checker at the root, record() goes
 * through the declared fields, and value() hands each one to the check overload for its kind of
 * rule. Records and lists lead back into record() and value(), so nesting is followed by
 * recursion, with the dotted path growing on the way down. Failures are gathered in one shared
 * FieldErrors instead of stopping at the first.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "rules/normalize.hpp"
#include "rules/schema.hpp"
#include "rules/text.hpp"

namespace dv::rules {
namespace {

constexpr std::size_t kEmailMax = 190;
constexpr std::size_t kIdLength = 26;
constexpr std::size_t kPasswordMinChars = 8;
constexpr std::size_t kPasswordMaxBytes = 72;  // counted in UTF-8 bytes

// At the root the prefix is empty and the name stands alone; deeper, "items" and "0" give
// "items.0".
std::string join(const std::string& prefix, std::string_view name) {
  return prefix.empty() ? std::string(name) : prefix + "." + std::string(name);
}

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// 'd' in the shape stands for one ASCII digit, anything else for itself.
bool has_shape(std::string_view s, std::string_view shape) {
  // Equal lengths let one index serve both strings, and let callers cut fixed positions out of a
  // text that matched.
  if (s.size() != shape.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (shape[i] == 'd' ? !ascii_digit(s[i]) : s[i] != shape[i]) return false;
  return true;
}

// The caller must have checked that these are ASCII digits. There is no overflow test; the callers
// here pass at most four digits.
int digits_value(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

bool is_calendar_date(std::string_view s) {
  if (!has_shape(s, "dddd-dd-dd")) return false;
  const int year = digits_value(s.substr(0, 4));
  const int month = digits_value(s.substr(5, 2));
  const int day = digits_value(s.substr(8, 2));
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The table gives February 29 days, so only the 29th needs the leap rule: 2024-02-29 and
  // 2000-02-29 exist, 1900-02-29 does not. The 30th fails against the table.
  if (month == 2 && day == 29) return leap;
  return day <= kDays[month - 1];
}

// A date, or a date and "THH:MM". The date and the time must exist, so a
// booking never starts on 31 April or at 25:00.
bool is_booking_start(std::string_view s) {
  if (has_shape(s, "dddd-dd-dd")) return is_calendar_date(s);
  if (!has_shape(s, "dddd-dd-ddTdd:dd")) return false;
  return is_calendar_date(s.substr(0, 10)) && digits_value(s.substr(11, 2)) < 24 && digits_value(s.substr(14, 2)) < 60;
}

// Exactly three groups of digits parted by dots: "1.10.0" passes, "1.2" has too few groups, and
// "1.2." fails on its empty last group.
bool is_version(std::string_view s) {
  int parts = 0;
  while (true) {
    const auto dot = s.find('.');
    // Without a further dot, find gives npos and substr takes the whole rest as the last group.
    const auto part = s.substr(0, dot);
    if (part.empty()) return false;
    for (char c : part)
      if (!ascii_digit(c)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    s.remove_prefix(dot + 1);
  }
  return parts == 3;
}

// Decimal places of the shortest text that reads back as `x`: the places
// the sender wrote, without binary rounding noise (0.07 has two).
int decimal_places(double x) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, x).ptr;
  std::string_view s(buf, static_cast<std::size_t>(end - buf));
  int exponent = 0;
  if (const auto e = s.find('e'); e != std::string_view::npos) {
    auto digits = s.substr(e + 1);
    // to_chars writes large exponents as "e+22", but from_chars does not accept a leading plus.
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    s = s.substr(0, e);
  }
  const auto dot = s.find('.');
  const int written = dot == std::string_view::npos ? 0 : static_cast<int>(s.size() - dot - 1);
  // The exponent shifts the point: 1.5e-07 has one written place and exponent -7, so 8 places. For
  // 1e+22 the difference is negative and becomes 0.
  return std::max(0, written - exponent);
}

// A number written as text, as a form field carries it.
std::optional<Json> number_from_text(std::string_view given) {
  const auto western = western_digits(given);
  const auto s = text::trim(western);
  // from_chars would also read "inf" and "nan", so the first character must be able to start a
  // plain number. "-inf" gets past this test and is stopped by isfinite below.
  if (s.empty() || !(ascii_digit(s[0]) || s[0] == '-' || s[0] == '.')) return std::nullopt;
  double x = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
  // The whole text must be used up: "12kg" stops at the k and is refused, as is a number out of
  // range for a double.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(x)) return std::nullopt;
  return Json(x);
}

class Checker {
 public:
  explicit Checker(FieldErrors& errors) : errors_(errors) {}

  // Returns whatever passed even after failures, so the result counts only when no error was
  // recorded. Declared fields come first, then unknown keys, then the cross-field check, which
  // needs the finished object.
  Json record(const Body& body, const Json& input, const std::string& prefix) {
    if (!input.is_object()) {
      fail(prefix, "invalid_type");
      return Json::object();
    }
    Json out = Json::object();
    for (const auto& field : body.fields()) {
      const auto path = join(prefix, field.name);
      const auto found = input.find(field.name);
      const bool missing = found == input.end();
      // For these fields null and "" mean the same as a missing key: no error, no fallback, and
      // nothing in the result.
      if (field.presence == Presence::empty_absent && !missing &&
          (found->is_null() || (found->is_string() && found->get_ref<const std::string&>().empty())))
        continue;
      // An optional field that is missing stays out of the result. A fallback is written as it
      // stands, without going through value().
      if (missing) {
        if (field.presence == Presence::required) fail(path, "invalid_type");
        if (field.presence == Presence::defaulted) out[field.name] = field.fallback;
        continue;
      }
      // A failed field is left out, so the cross-field check sees it as absent.
      if (auto v = value(field.rule, *found, path)) out[field.name] = std::move(*v);
    }
    for (const auto& item : input.items()) {
      const std::string& key = item.key();  // a named variable: clang 14 cannot capture a binding
      const bool known =
          std::any_of(body.fields().begin(), body.fields().end(), [&](const Field& f) { return f.name == key; });
      if (!known) fail(join(prefix, text::sanitized(key)), "unrecognized_keys");
    }
    // Runs even after field failures, so a cross function must cope with absent fields. It names
    // fields relative to its own body; going through fail() adds the prefix, counts the failure
    // and lets an earlier error on the same field stand.
    if (body.cross()) {
      FieldErrors cross;
      body.cross()(out, cross);
      for (const auto& [name, code] : cross) fail(join(prefix, name), code);
    }
    return out;
  }

 private:
  // nullopt when the value failed; its error is recorded at `path`.
  std::optional<Json> value(const Rule& rule, const Json& v, const std::string& path) {
    if (rule.nullable && v.is_null()) return Json(nullptr);
    // The type held in rule.kind picks the overload, so a new kind of rule needs its own check
    // function here.
    return std::visit([&](const auto& kind) { return check(kind, v, path); }, rule.kind);
  }

  // Returns nullopt so that a check can record its error and give up in one statement.
  std::nullopt_t fail(const std::string& path, std::string_view code) {
    errors_.emplace(path, code);  // the first failure of a field is the one reported
    ++failures_;
    return std::nullopt;
  }

  // The text of a string value, or nullopt (recorded) when it is none.
  std::optional<std::string_view> text_of(const Json& v, const std::string& path) {
    // The UTF-8 test must come first: later steps dereference text::utf16_length without looking
    // whether it has a value.
    if (!v.is_string() || !text::valid_utf8(v.get_ref<const std::string&>())) {
      fail(path, "invalid_type");
      return std::nullopt;
    }
    return std::string_view(v.get_ref<const std::string&>());
  }

  // Both bounds are inclusive and count UTF-16 units, so an emoji outside the basic plane counts
  // as two. The result owns a copy, which lets callers pass a view of a temporary.
  std::optional<Json> length_checked(std::string_view s, std::size_t min, std::size_t max, const std::string& path) {
    const auto length = *text::utf16_length(s);
    if (length < min) return fail(path, "too_small");
    if (length > max) return fail(path, "too_big");
    return Json(std::string(s));
  }

  std::optional<Json> check(const Text& rule, const Json& v, const std::string& path) {
    auto s = text_of(v, path);
    if (!s) return std::nullopt;
    // Trimming comes before measuring, so surrounding blanks do not help to reach the minimum.
    const auto given = rule.trim ? text::trim(*s) : *s;
    if (rule.one_line && !text::fits_one_line(given)) return fail(path, "invalid_chars");
    if (rule.western_digits) return length_checked(western_digits(given), rule.min, rule.max, path);
    return length_checked(given, rule.min, rule.max, path);
  }

  std::optional<Json> check(const Email&, const Json& v, const std::string& path) {
    auto s = text_of(v, path);
    if (!s) return std::nullopt;
    const auto address = text::lower(text::trim(*s));
    if (!is_email(address)) return fail(path, "invalid_format");
    return length_checked(address, 0, kEmailMax, path);
  }

  std::optional<Json> check(const Phone&, const Json& v, const std::string& path) {
    auto s = text_of(v, path);
    if (!s) return std::nullopt;
    // The cap applies to the text as given, separators included, before it is normalized.
    if (*text::utf16_length(*s) > kPhoneMaxGiven) return fail(path, "too_big");
    auto number = normalize_phone(*s);
    if (!number) return fail(path, "phone");
    return Json(std::move(*number));
  }

  std::optional<Json> check(const Password&, const Json& v, const std::string& path) {
    auto s = text_of(v, path);
    if (!s) return std::nullopt;
    // The two limits use different units: 40 Arabic letters reach the minimum with 40 units but
    // take 80 bytes, and fail as too long.
    if (*text::utf16_length(*s) < kPasswordMinChars) return fail(path, "too_small");
    if (s->size() > kPasswordMaxBytes) return fail(path, "too_long");
    return v;
  }

  std::optional<Json> check(const Id&, const Json& v, const std::string& path) {
    auto s = text_of(v, path);
    if (!s) return std::nullopt;
    return length_checked(*s, kIdLength, kIdLength, path);
  }

  std::optional<Json> check(const Plate&, const Json& v, const std::string& path) {
    auto s = text_of(v, path);
    if (!s) return std::nullopt;
    // Only the verdict is used here, with any error already recorded; the stored value is the
    // normalized plate, whose own length is not measured.
    if (!length_checked(text::trim(*s), 2, 30, path)) return std::nullopt;
    return Json(normalize_plate(*s));
  }

  std::optional<Json> check(const Date&, const Json& v, const std::string& path) {
    auto s = text_of(v, path);
    if (!s) return std::nullopt;
    if (!is_calendar_date(*s)) return fail(path, "invalid_format");
    return v;
  }

  std::optional<Json> check(const BookingStart&, const Json& v, const std::string& path) {
    auto s = text_of(v, path);
    if (!s) return std::nullopt;
    if (!is_booking_start(*s)) return fail(path, "invalid_format");
    return v;
  }

  std::optional<Json> check(const Version&, const Json& v, const std::string& path) {
    auto s = text_of(v, path);
    if (!s) return std::nullopt;
    auto version = western_digits(*s);
    if (!is_version(version)) return fail(path, "invalid_format");
    return Json(std::move(version));
  }

  std::optional<Json> check(const SixDigitCode&, const Json& v, const std::string& path) {
    auto s = text_of(v, path);
    if (!s) return std::nullopt;
    const auto western = western_digits(*s);
    const auto code = text::trim(western);
    if (code.size() != 6 || !std::all_of(code.begin(), code.end(), ascii_digit)) return fail(path, "wrong");
    // Stays a text, so a code such as 004217 keeps its leading zeros.
    return Json(std::string(code));
  }

  std::optional<Json> check(const Flag&, const Json& v, const std::string& path) {
    if (!v.is_boolean()) return fail(path, "invalid_type");
    return v;
  }

  std::optional<Json> check(const OneOf& rule, const Json& v, const std::string& path) {
    if (!v.is_string() || !enums::contains(rule.values, v.get_ref<const std::string&>()))
      return fail(path, "invalid_value");
    return v;
  }

  std::optional<Json> check(const Number& rule, const Json& given, const std::string& path) {
    // No copy before the type is known: copying a deeply nested value recurses.
    std::optional<Json> read;
    if (rule.from_text && given.is_string()) {
      read = number_from_text(given.get_ref<const std::string&>());
      if (!read) return fail(path, "invalid_type");
    }
    // Text that was read arrives as a double; a value sent as a JSON number is used in place. The
    // tests below serve both.
    const Json& v = read ? *read : given;
    if (!v.is_number()) return fail(path, "invalid_type");
    const double x = v.get<double>();
    if (rule.whole && std::trunc(x) != x) return fail(path, "invalid_type");
    // With above_min the lower bound itself is refused: for a minimum of 0, 0 fails and 0.01
    // passes.
    if (x < rule.min || (rule.above_min && x == rule.min)) return fail(path, "too_small");
    if (x > rule.max) return fail(path, "too_big");
    // Integers have no decimals to count. 12.345 has three and fails, while 12.50 reads back as
    // 12.5 and passes.
    if (rule.cents && v.is_number_float() && decimal_places(x) > 2) return fail(path, "not_multiple_of");
    // A whole number sent as 3.0 or as text is stored as the integer 3. The cast relies on the
    // rule's bounds lying within std::int64_t.
    if (rule.whole && v.is_number_float()) return Json(static_cast<std::int64_t>(x));
    return v;
  }

  std::optional<Json> check(const Record& rule, const Json& v, const std::string& path) {
    // Comparing the counter before and after shows whether anything failed inside, however deep.
    const auto before = failures_;
    Json out = record(*rule.body, v, path);
    if (failures_ != before) return std::nullopt;
    return out;
  }

  std::optional<Json> check(const List& rule, const Json& v, const std::string& path) {
    if (!v.is_array()) return fail(path, "invalid_type");
    const auto before = failures_;
    // A wrong size does not end the check; the entries are still examined, so their errors are
    // reported as well.
    if (v.size() < rule.min) fail(path, "too_small");
    if (v.size() > rule.max) fail(path, "too_big");
    Json out = Json::array();
    for (std::size_t i = 0; i < v.size(); ++i) {
      auto entry = value(*rule.entry, v[i], join(path, std::to_string(i)));
      // The null only holds the place of a failed entry. It never leaves this function, because
      // the failure count has risen by then.
      out.push_back(entry ? std::move(*entry) : Json(nullptr));
    }
    // Compares the entries as sent, not their normalized forms in out.
    if (rule.unique_by && has_repeat(v, *rule.unique_by)) fail(path, "custom");
    if (failures_ != before) return std::nullopt;
    return out;
  }

  // An empty member name compares the entries themselves; otherwise the named member of each
  // object is compared, and entries without it are skipped.
  static bool has_repeat(const Json& entries, const std::string& member) {
    std::vector<const Json*> seen;
    for (const auto& entry : entries) {
      const Json* key = &entry;
      if (!member.empty()) {
        if (!entry.is_object() || !entry.contains(member)) continue;
        key = &entry[member];
      }
      // Only plain values count: anything else failed its own rule, and
      // comparing nested values recurses as deep as they go.
      if (!key->is_primitive() || key->is_null()) continue;
      if (std::any_of(seen.begin(), seen.end(), [&](const Json* s) { return *s == *key; })) return true;
      seen.push_back(key);
    }
    return false;
  }

  FieldErrors& errors_;
  // Also counts failures whose path already had an error. The size of errors_ would not show
  // those, and Record and List rely on seeing them.
  std::size_t failures_ = 0;
};

}  // namespace

// The value may be partial, so callers must look at the errors before using it. A body that is not
// an object gives an empty object and an error under the empty path.
Checked check(const Body& body, const Json& input) {
  Checked result;
  Checker checker(result.errors);
  result.value = checker.record(body, input, "");
  return result;
}

}  // namespace dv::rules

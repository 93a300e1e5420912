#pragma once
// Tables of cases for the request rules: one field under one rule, given a
// value (or nothing), expected to fail with a code or to keep a value.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rules/schema.hpp"

namespace dv::rules::testing {

struct Case {
  std::string label;
  std::optional<Json> given;  // nullopt: the field is not sent
  std::string error;          // "" when the value passes
  std::optional<Json> kept;   // the normalised value; nullopt: left out
};

inline Case pass(std::string label, Json given) {
  auto kept = given;
  return {std::move(label), std::move(given), "", std::move(kept)};
}
inline Case pass(std::string label, std::optional<Json> given, Json kept) {
  return {std::move(label), std::move(given), "", std::move(kept)};
}
inline Case absent(std::string label, std::optional<Json> given) {
  return {std::move(label), std::move(given), "", std::nullopt};
}
inline Case fail(std::string label, std::optional<Json> given, std::string code) {
  return {std::move(label), std::move(given), std::move(code), std::nullopt};
}

inline std::string show(const std::optional<Json>& v) {
  return v ? v->dump(-1, ' ', false, Json::error_handler_t::replace) : "(not sent)";
}

inline void expect_cases(const Rule& rule, Presence presence, const std::vector<Case>& cases, Json fallback = nullptr) {
  const Body body{{Field{"f", rule, presence, std::move(fallback)}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label + ": " + show(c.given));
    Json input = Json::object();
    if (c.given) input["f"] = *c.given;
    const auto result = check(body, input);
    if (!c.error.empty()) {
      EXPECT_EQ(result.errors, (FieldErrors{{"f", c.error}}));
      continue;
    }
    EXPECT_EQ(result.errors, FieldErrors{});
    if (c.kept) {
      ASSERT_TRUE(result.value.contains("f"));
      EXPECT_EQ(result.value["f"], *c.kept);
    } else {
      EXPECT_FALSE(result.value.contains("f")) << result.value.dump();
    }
  }
}

inline std::string repeat(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

}  // namespace dv::rules::testing

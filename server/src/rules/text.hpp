#pragma once
// Unicode text helpers the rules count and fold with. Lengths are UTF-16
// code units and white space is the ECMAScript set, the units in which
// clients of the platform measure their own inputs.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dv::rules::text {

bool valid_utf8(std::string_view s);

// nullopt when `s` is not valid UTF-8.
std::optional<std::size_t> utf16_length(std::string_view s);

// False when `s` holds a character that breaks a line or a table cell: a C0
// or C1 control (tab, CR and LF among them), a line or paragraph separator,
// or a bidi embedding, override or isolate, which reorders what follows it.
// The bidi marks (LRM, RLM, ALM) stay: Arabic keyboards type them.
bool fits_one_line(std::string_view s);

// Removes white space at both ends.
std::string_view trim(std::string_view s);

// Every run of white space becomes one space.
std::string fold_space(std::string_view s);

// Removes every white-space character and every character of `also` (ASCII only).
std::string remove_space_and(std::string_view s, std::string_view also);

// Full Unicode case mapping, independent of any locale.
std::string upper(std::string_view s);
std::string lower(std::string_view s);

// Invalid bytes replaced by U+FFFD, so the text can be written as JSON.
std::string sanitized(std::string_view s);

}  // namespace dv::rules::text

#pragma once
// UTF-8 <-> UTF-16 little-endian, the credential store's secret encoding.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dv::commands {

// nullopt for invalid UTF-8.
std::optional<std::vector<std::uint8_t>> utf8_to_utf16le(std::string_view text);
// nullopt for an odd byte count or unpaired surrogates.
std::optional<std::string> utf16le_to_utf8(std::span<const std::uint8_t> bytes);
// Number of UTF-16 code units of valid UTF-8 text.
std::size_t utf16_length(std::string_view text);

}  // namespace dv::commands

#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bridge/outcome.hpp"
#include "platform/save_dialog.hpp"

namespace dv::commands {

// Asks for a path on a thread of its own, then writes on another; resolves
// with null when written or cancelled, rejects with the system's error text.
bridge::Outcome save_file(platform::SaveDialog& dialog, const std::string& name,
                          const std::vector<std::uint8_t>& bytes);

// Creates or replaces the file; "<system text> (os error <n>)" on failure.
std::optional<std::string> write_whole_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace dv::commands

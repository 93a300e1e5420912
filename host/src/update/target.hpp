#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace dv::update {

// Keys tried in the manifest's `platforms`, most specific first:
// "<os>-<arch>-<installer kind>" (when a kind is given), then "<os>-<arch>".
std::vector<std::string> target_keys(std::string_view os, std::string_view arch, std::string_view installer_kind);

// Keys of the running build: windows-x86_64-nsis, windows-x86_64 on Windows;
// linux-x86_64 on Linux.
std::vector<std::string> current_target_keys();

}  // namespace dv::update

#pragma once
// What a downloaded update holds and how it is started or swapped in.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/host_config.hpp"
#include "platform/process.hpp"
#include "platform/shell.hpp"

namespace dv::update {

enum class InstallerKind { setup_program, msi };

struct Installer {
  InstallerKind kind;
  std::vector<std::uint8_t> bytes;
};

// "MZ" → setup program; the compound-file signature → MSI; otherwise a ZIP
// whose first ".exe" or ".msi" entry is taken. Throws UpdateError.
Installer recognise_installer(std::span<const std::uint8_t> bytes);

struct ArchiveEntry {
  std::string name;
  std::vector<std::uint8_t> bytes;
};
// The first ZIP entry whose name `wanted` accepts, among plain files with
// relative names that stay inside the archive; nullopt when none is.
// Throws UpdateError when the archive is unreadable.
std::optional<ArchiveEntry> find_in_zip(std::span<const std::uint8_t> archive,
                                        const std::function<bool(const std::string&)>& wanted);

struct CommandLine {
  std::string program;
  std::string parameters;  // as passed to the shell's open action
};

// Windows quoting of one argument (the rules of CommandLineToArgvW).
std::string quote_argument(const std::string& argument);

CommandLine setup_program_command(const std::string& installer_path, config::InstallMode mode, bool restart,
                                  const std::vector<std::string>& program_args,
                                  const std::vector<std::string>& extra_args);

// `system_root`: the SYSTEMROOT environment variable, when set.
CommandLine msi_command(const std::string& package_path, config::InstallMode mode, bool restart,
                        const std::vector<std::string>& program_args, const std::vector<std::string>& extra_args,
                        const std::optional<std::string>& system_root);

// 16 random hexadecimal digits, so temporary names cannot be guessed.
std::string random_suffix();

// The reason the shell gives for a failed start, by its return code.
std::string shell_execute_error_text(long code);

// Windows: write the installer under the temporary directory, start it and
// end the program with exit code 0. Returns only by throwing UpdateError.
void install_windows(const Installer& installer, const config::UpdateSettings& settings, bool restart,
                     platform::Shell& shell, platform::Process& process, const std::filesystem::path& temp_root);

// Linux: the archive's file named like the running program is written beside
// it and renamed over it. Throws UpdateError; the old file stays on failure.
void install_linux(std::span<const std::uint8_t> archive, const std::filesystem::path& executable);

// Linux: whether install_linux could put a new file beside the program. A
// program in a folder we cannot write (a system package under /usr/bin) is
// updated by the package manager, so it is offered no update of its own.
bool can_replace_program(const std::filesystem::path& executable);

}  // namespace dv::update

/*
 * Turns downloaded update bytes into an installer and starts it, and supplies the zip reading and
 * random names that other update code can share. recognise_installer takes the bytes as they are
 * or pulls an installer out of a zip; install_windows writes the result to a fresh temporary
 * folder, builds the command line for its kind, launches it through the shell and ends the
 * process. Failures are thrown as UpdateError before that exit, so the running program carries on.
 */
#include "update/installer.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <sodium.h>
#include <zip.h>

#include "update/update_error.hpp"

namespace dv::update {

namespace {

// Far above any build of the program; an entry claiming more is not one.
constexpr zip_uint64_t kMaxEntryBytes = 512ull * 1024 * 1024;

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Compares from the back and lowers the case of `name` only, so `ending` must be given in lower
// case: "Setup.EXE" matches ".exe".
bool ends_with(const std::string& name, std::string_view ending) {
  return name.size() >= ending.size() && std::equal(ending.rbegin(), ending.rend(), name.rbegin(), [](char e, char n) {
           return e == std::tolower(static_cast<unsigned char>(n));
         });
}

std::string join_quoted(const std::vector<std::string>& args) {
  std::string out;
  for (const auto& arg : args) out += (out.empty() ? "" : " ") + quote_argument(arg);
  return out;
}

// Only plain files with names inside the archive are taken: a symbolic link's data
// is its target's name, and a name that is absolute or climbs with ".." was
// never packed as part of an update.
bool plain_file_inside(zip_t* zip, zip_uint64_t index, std::string_view name) {
  // The last test refuses drive letters, as in "C:file".
  if (name.empty() || name.front() == '/' || name.front() == '\\' || (name.size() >= 2 && name[1] == ':')) return false;
  // Splits at both kinds of slash and looks at whole components: "a/../b" is refused, "a..b" is
  // not. For "a/.." the first part ends at 1 and the second runs from 2 to the end, 4, where the
  // search finds no further slash.
  for (std::size_t start = 0; start <= name.size();) {
    const auto end = std::min(name.find_first_of("/\\", start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) return false;
  constexpr zip_uint32_t kTypeMask = 0170000, kRegular = 0100000;  // Unix st_mode bits
  // For Unix entries the upper 16 bits hold the file mode. A type of 0 means that the packer
  // recorded none and is accepted; a link (0120000) or a folder (0040000) is not.
  const auto type = (attributes >> 16) & kTypeMask;
  return system != ZIP_OPSYS_UNIX || type == 0 || type == kRegular;
}

}  // namespace

std::string random_suffix() {
  // sodium_init returns 1 when it has already run, so only a negative value is a failure. The 8
  // bytes become 16 hex digits plus the closing NUL.
  if (sodium_init() < 0) throw UpdateError("random generator unavailable");
  std::uint8_t bytes[8];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

std::optional<ArchiveEntry> find_in_zip(std::span<const std::uint8_t> archive,
                                        const std::function<bool(const std::string&)>& wanted) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 means that libzip neither copies nor frees the buffer, so `archive` must stay valid
  // while `zip` is open.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (zip == nullptr) {
    // An opened archive owns its source; after a failed open it is still ours to free.
    if (source) zip_source_free(source);
    // Copied before zip_error_fini, which may free the text.
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw UpdateError("the update archive could not be read: " + reason);
  }
  const std::unique_ptr<zip_t, decltype(&zip_discard)> guard(zip, &zip_discard);
  const auto count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    // The validity flags are tested before the name and size are used. Entries that fail a test
    // are skipped, and the first one that passes them all is the result; if it then proves
    // damaged, this throws instead of trying the next.
    if (zip_stat_index(zip, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE) ||
        !wanted(stat.name) || !plain_file_inside(zip, static_cast<zip_uint64_t>(i), stat.name))
      continue;
    ArchiveEntry entry{stat.name, {}};
    if (stat.size > kMaxEntryBytes)
      throw UpdateError("the update archive could not be read: entry " + entry.name + " is too large");
    // The size is the archive's own word: the entry is read as it inflates, to
    // its end so its checksum is checked, and must come out at that size.
    zip_file_t* file = zip_fopen_index(zip, i, 0);
    bool read = file != nullptr;
    std::vector<std::uint8_t> chunk(64 * 1024);
    while (read) {
      const auto n = zip_fread(file, chunk.data(), chunk.size());
      // 0 is the end of the entry; a negative count is an error, including a checksum that does
      // not match.
      if (n <= 0) {
        read = n == 0;
        break;
      }
      // Stops at the first piece that goes past the declared size, so at most one 64 KiB chunk too
      // many is held in memory.
      read = entry.bytes.size() + static_cast<std::size_t>(n) <= stat.size;
      entry.bytes.insert(entry.bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    if (file) zip_fclose(file);
    if (!read || entry.bytes.size() != stat.size)
      throw UpdateError("the update archive could not be read: damaged entry " + entry.name);
    return entry;
  }
  return std::nullopt;
}

// The leading bytes decide the kind, not a file name. Anything that matches neither prefix is
// treated as a zip, so unknown data ends in an error from find_in_zip.
Installer recognise_installer(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, {'M', 'Z'})) return {InstallerKind::setup_program, {bytes.begin(), bytes.end()}};
  if (starts_with(bytes, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}))
    return {InstallerKind::msi, {bytes.begin(), bytes.end()}};
  auto entry =
      find_in_zip(bytes, [](const std::string& name) { return ends_with(name, ".exe") || ends_with(name, ".msi"); });
  if (!entry) throw UpdateError("binary for the current target not found in the archive");
  // The filter let through just two endings, so a name without ".msi" ends in ".exe".
  const auto kind = ends_with(entry->name, ".msi") ? InstallerKind::msi : InstallerKind::setup_program;
  return {kind, std::move(entry->bytes)};
}

std::string quote_argument(const std::string& argument) {
  // An empty argument needs its quotes, or it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    // Held back until the next character shows whether they stand before a quote.
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  // The closing quote follows, so trailing backslashes are doubled; a single one would escape it.
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

// In passive mode with a restart and the program argument --x, the parameters are: /P /UPDATE /R
// /ARGS --x. With basic_ui, both the mode switch and /R are left out.
CommandLine setup_program_command(const std::string& installer_path, config::InstallMode mode, bool restart,
                                  const std::vector<std::string>& program_args,
                                  const std::vector<std::string>& extra_args) {
  std::vector<std::string> args;
  if (mode == config::InstallMode::passive) args.push_back("/P");
  if (mode == config::InstallMode::quiet) args.push_back("/S");
  args.push_back("/UPDATE");
  if (restart) {
    if (mode != config::InstallMode::basic_ui) args.push_back("/R");
    args.push_back("/ARGS");
    args.insert(args.end(), program_args.begin(), program_args.end());
  }
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  return {installer_path, join_quoted(args)};
}

CommandLine msi_command(const std::string& package_path, config::InstallMode mode, bool restart,
                        const std::vector<std::string>& program_args, const std::vector<std::string>& extra_args,
                        const std::optional<std::string>& system_root) {
  std::string parameters = "/i " + quote_argument(package_path);
  // Modes other than quiet and basic_ui fall through to /passive.
  parameters += mode == config::InstallMode::quiet      ? " /quiet"
                : mode == config::InstallMode::basic_ui ? " /qb+"
                                                        : " /passive";
  parameters += " /promptrestart";
  for (const auto& arg : extra_args) parameters += " " + quote_argument(arg);
  if (restart) {
    std::string launch_args;
    for (const auto& arg : program_args) launch_args += (launch_args.empty() ? "" : " ") + arg;
    parameters += " AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"" + launch_args + "\"";
  }
  // With a system root of C:\Windows this gives C:\Windows\System32\msiexec.exe; without one,
  // finding the program is left to the system's search.
  const auto program = system_root ? *system_root + "\\System32\\msiexec.exe" : std::string("msiexec.exe");
  return {program, parameters};
}

std::string shell_execute_error_text(long code) {
  switch (code) {
    case 0:
    case 8: return "the system is out of memory or resources";
    case 26: return "a sharing violation occurred";
    case 31: return "no application is associated with the installer";
    case 28:
    case 29:
    case 30: return "the DDE transaction failed";
    case 32: return "the specified DLL was not found";
    default: return "ShellExecuteW failed with code " + std::to_string(code);
  }
}

void install_windows(const Installer& installer, const config::UpdateSettings& settings, bool restart,
                     platform::Shell& shell, platform::Process& process, const std::filesystem::path& temp_root) {
  const auto folder = temp_root / ("dunvelo-staff-update-" + random_suffix());
  std::error_code ec;
  // create_directory returns false without an error when the folder already exists, so an existing
  // one is refused too.
  if (!std::filesystem::create_directory(folder, ec) || ec) throw UpdateError("failed to create temporary directory");
  const bool msi = installer.kind == InstallerKind::msi;
  const auto path = folder / (msi ? "dunvelo-staff-installer.msi" : "dunvelo-staff-installer.exe");
  {
    // The inner scope closes the stream before the shell starts the file, as Windows may refuse to
    // run a file still open for writing.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(installer.bytes.data()),
              static_cast<std::streamsize>(installer.bytes.size()));
    if (!out) throw UpdateError("failed to write the installer to " + path.string());
  }
  const char* system_root = std::getenv("SYSTEMROOT");
  const auto command =
      msi ? msi_command(path.string(), settings.install_mode, restart, process.arguments(), settings.installer_args,
                        system_root ? std::optional<std::string>(system_root) : std::nullopt)
          : setup_program_command(path.string(), settings.install_mode, restart, process.arguments(),
                                  settings.installer_args);
  // A failed launch throws, so the process ends only once the installer has started. The temporary
  // folder stays, since the installer runs from it.
  if (const auto error = shell.open(command.program, command.parameters)) throw UpdateError(*error);
  process.exit(0);
}

}  // namespace dv::update

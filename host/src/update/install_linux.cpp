/*
 * Replaces the running program's file with the one from an update archive. The new bytes are
 * written and synced to a hidden file beside the program, then renamed over it, so a failure
 * before the rename leaves the old file untouched.
 */
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "update/installer.hpp"
#include "update/update_error.hpp"

namespace dv::update {

namespace {

std::string os_text(int code) { return std::system_category().message(code); }

// Writes `bytes` to a new executable file at `path` and flushes it to disk.
int write_executable(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // O_EXCL fails if the name already exists, even as a symbolic link, so nothing is written
  // through it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
  if (fd < 0) return errno;
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from `done`; an interrupted call is
  // repeated.
  while (done < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may change errno.
      const int code = errno;
      ::close(fd);
      return code;
    }
    done += static_cast<std::size_t>(n);
  }
  const int synced = ::fsync(fd) == 0 ? 0 : errno;
  const int closed = ::close(fd) == 0 ? 0 : errno;
  return synced != 0 ? synced : closed;
}

}  // namespace

void install_linux(std::span<const std::uint8_t> archive, const std::filesystem::path& executable) {
  const auto name = executable.filename().string();
  // For "app" this accepts "app" and "bin/app", but not "myapp".
  const auto entry = find_in_zip(
      archive, [&](const std::string& entry_name) { return entry_name == name || entry_name.ends_with("/" + name); });
  if (!entry) throw UpdateError("binary for the current target not found in the archive");

  // The same folder means the same file system, which rename requires.
  const auto staged = executable.parent_path() / ("." + name + ".update-" + random_suffix());

  if (const int code = write_executable(staged, entry->bytes); code != 0) {
    ::unlink(staged.c_str());
    throw UpdateError("could not write the new version beside " + executable.string() + ": " + os_text(code));
  }
  // rename(2) swaps the file in one step: the path names either version, never neither.
  if (::rename(staged.c_str(), executable.c_str()) != 0) {
    const int code = errno;
    ::unlink(staged.c_str());
    throw UpdateError("could not swap in the new version at " + executable.string() + ": " + os_text(code));
  }
}

bool can_replace_program(const std::filesystem::path& executable) {
  // Renaming changes the folder, not the old file, so the folder's permission is tested.
  return ::access(executable.parent_path().c_str(), W_OK) == 0;
}

}  // namespace dv::update
#endif

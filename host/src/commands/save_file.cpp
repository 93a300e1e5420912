/*
 * Saves bytes to a path the user picks, blocking the caller through both the dialog and the write.
 * Cancelling is a success without a file; only a failed write rejects.
 */
#include "commands/save_file.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>

namespace dv::commands {

namespace {

std::string os_error_text(int code) {
  return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

std::FILE* open_for_writing(const std::filesystem::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

}  // namespace

std::optional<std::string> write_whole_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  errno = 0;
  std::FILE* file = open_for_writing(path);
  if (file == nullptr) return os_error_text(errno);
  // An empty vector's data() may be null, which fwrite must never get.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Kept at once, because fclose may overwrite errno before the failed write is reported.
  const int write_errno = errno;
  // Buffered data may reach the disk only here, so a failed close counts as a failed write.
  const bool closed = std::fclose(file) == 0;
  if (!written) return os_error_text(write_errno);
  if (!closed) return os_error_text(errno);
  return std::nullopt;
}

bridge::Outcome save_file(platform::SaveDialog& dialog, const std::string& name,
                          const std::vector<std::uint8_t>& bytes) {
  std::optional<std::filesystem::path> chosen;
  // Joining at once keeps the captured references valid. The catch is needed because an exception
  // leaving a thread's function ends the program.
  std::thread([&] {
    try {
      chosen = dialog.ask_save_path(name);
    } catch (...) {
      chosen.reset();  // a dialog that cannot be shown counts as cancelled
    }
  }).join();
  if (!chosen) return bridge::Outcome::resolve();

  std::optional<std::string> error;
  std::thread([&] { error = write_whole_file(*chosen, bytes); }).join();
  return error ? bridge::Outcome::reject(*error) : bridge::Outcome::resolve();
}

}  // namespace dv::commands

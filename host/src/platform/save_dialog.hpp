#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace dv::platform {

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // Shows the system's save dialog: one file type "All Files" (*.*), the name
  // box filled with `suggested_name`, no default extension, no start folder,
  // default title, no owner, system overwrite confirmation. Blocks until the
  // user answers; called from a worker thread, never the main thread.
  // nullopt when cancelled or when the dialog cannot be shown.
  virtual std::optional<std::filesystem::path> ask_save_path(const std::string& suggested_name) = 0;
};

}  // namespace dv::platform

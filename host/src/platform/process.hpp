#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace dv::platform {

class Process {
 public:
  virtual ~Process() = default;
  // Path of the running program as found at start (it stays valid after an
  // update has renamed a new file over it).
  virtual std::filesystem::path executable_path() const = 0;
  // Arguments the program was started with, without the program itself.
  virtual std::vector<std::string> arguments() const = 0;
  // Starts executable_path() again with arguments(), then ends this process
  // with exit code 0. Any thread; does not return.
  [[noreturn]] virtual void restart() = 0;
  // Ends the process at once with `code`. Any thread; does not return.
  [[noreturn]] virtual void exit(int code) = 0;
};

}  // namespace dv::platform

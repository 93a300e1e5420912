#pragma once
#include <optional>
#include <string>

namespace dv::platform {

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens `target` (a URL or a file path) with the system's default program,
  // verb "open", shown normally, no owner; `parameters` is a command line
  // passed to a program target (empty for URLs). Returns the failure reason,
  // nullopt on success. Callers have already checked what they pass.
  virtual std::optional<std::string> open(const std::string& target, const std::string& parameters) = 0;
};

}  // namespace dv::platform

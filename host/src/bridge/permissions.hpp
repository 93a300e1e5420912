#pragma once
#include <set>
#include <string>

namespace dv::bridge {

// Which commands a window's local content may call.
struct PermissionSet {
  std::string name;
  std::string window;  // the one window it applies to
  std::set<std::string, std::less<>> commands;

  bool admits(std::string_view calling_window, std::string_view command) const;
};

}  // namespace dv::bridge

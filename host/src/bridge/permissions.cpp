/*
 * Admits a command only when window and command name both match exactly, case included.
 */
#include "bridge/permissions.hpp"

namespace dv::bridge {

bool PermissionSet::admits(std::string_view calling_window, std::string_view command) const {
  return calling_window == window && commands.find(command) != commands.end();
}

}  // namespace dv::bridge

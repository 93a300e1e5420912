/*
 * Keeps commands by name; adding a name again replaces its command, and looking up an unknown one
 * gives null.
 */
#include "bridge/registry.hpp"

namespace dv::bridge {

void Registry::add(std::string name, Command command) {
  commands_.insert_or_assign(std::move(name), std::move(command));
}

const Command* Registry::find(const std::string& name) const {
  const auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

}  // namespace dv::bridge

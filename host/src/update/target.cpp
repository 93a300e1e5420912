#include "update/target.hpp"

namespace dv::update {

std::vector<std::string> target_keys(std::string_view os, std::string_view arch, std::string_view installer_kind) {
  const std::string base = std::string(os) + "-" + std::string(arch);
  if (installer_kind.empty()) return {base};
  return {base + "-" + std::string(installer_kind), base};
}

std::vector<std::string> current_target_keys() {
#ifdef _WIN32
  return target_keys("windows", "x86_64", "nsis");
#else
  return target_keys("linux", "x86_64", "");
#endif
}

}  // namespace dv::update

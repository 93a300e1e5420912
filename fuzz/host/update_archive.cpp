// A downloaded update as the installer reads it: recognised as a setup
// program, an MSI or a ZIP holding one, and searched for the Linux binary
// the way install_linux does. Nothing is written: the archive is read in
// memory only.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/installer.hpp"
#include "update/update_error.hpp"

using namespace dv::update;

namespace {

bool climbs_out(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return true;
  for (std::size_t start = 0; start <= name.size();) {
    const auto end = std::min(name.find_first_of("/\\", start), name.size());
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    (void)recognise_installer(bytes);
  } catch (const UpdateError&) {
  }
  try {
    const std::string name = "dunvelo-staff";
    const auto entry = find_in_zip(
        bytes, [&](const std::string& entry_name) { return entry_name == name || entry_name.ends_with("/" + name); });
    // What is taken never names a place outside the archive.
    if (entry && climbs_out(entry->name)) std::abort();
  } catch (const UpdateError&) {
  }
  return 0;
}

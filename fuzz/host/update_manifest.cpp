// The update manifest a download server answers, read the way the updater
// reads it: anything but a parse error or an UpdateError escapes the check
// and is a fault. The raw text also goes through the date and version readers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "update/manifest.hpp"
#include "update/target.hpp"
#include "update/update_error.hpp"
#include "update/version.hpp"

using namespace dv::update;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)rfc3339_problem(text);
  if (const auto version = parse_version(text); version && compare(*version, *version) != 0) std::abort();

  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return 0;
  static const auto keys = target_keys("windows", "x86_64", "nsis");
  static const SemVer running = *parse_version("1.0.0");
  try {
    const auto manifest = read_manifest(json);
    const int order = compare(manifest.semver, running);
    if (order != -compare(running, manifest.semver) && (order > 0) != (compare(running, manifest.semver) < 0))
      std::abort();
    (void)choose_download(manifest.raw, keys);
  } catch (const UpdateError&) {
  }
  return 0;
}

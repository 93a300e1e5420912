// Any request path the page can ask the console scheme for, resolved and
// served from the fixture table.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/serve.hpp"

using namespace dv::content;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  static const ServeSettings settings{"default-src 'self'", "dunvelo://localhost"};
  const auto& table = console_table();

  const auto key = resolve_key(table, path);
  // Whatever is asked, the answer is a file the table holds.
  if (key.empty() || table.find(key) == nullptr) std::abort();

  const auto response = serve(table, settings, path);
  if (response.status == 200 && response.body.size() != table.find(key)->size) std::abort();
  return 0;
}

#include "http/log.hpp"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace dv::log {
namespace {

void write(const char* level, std::string_view text) {
  static std::mutex mutex;
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::lock_guard lock(mutex);
  std::fprintf(stderr, "%s %s %.*s\n", stamp, level, static_cast<int>(text.size()), text.data());
}

}  // namespace

void info(std::string_view text) { write("info", text); }
void error(std::string_view text) { write("error", text); }

}  // namespace dv::log

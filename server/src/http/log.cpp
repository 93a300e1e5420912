#include "http/log.hpp"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace dv::log {
namespace {

// Control characters escaped: text from a client (a path) must not start a
// log line of its own.
std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7f) {
      out += static_cast<char>(c);
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    out += escaped;
  }
  return out;
}

void write(const char* level, std::string_view raw) {
  const std::string text = printable(raw);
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

// Time to answer requests from the console file table (decompression per
// request, content type, policy header). Prints figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "config/host_config.hpp"
#include "content/serve.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double median_us, p99_us, min_us;
};

Figures time_requests(const dv::content::FileTable& table, const dv::content::ServeSettings& settings,
                      const std::string& path, int rounds) {
  std::vector<double> micros;
  micros.reserve(rounds);
  for (int i = 0; i < rounds + rounds / 10; ++i) {
    auto start = Clock::now();
    auto answer = dv::content::serve(table, settings, path);
    auto took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (answer.body.empty()) std::fprintf(stderr, "empty answer for %s\n", path.c_str());
    if (i >= rounds / 10) micros.push_back(took);  // the first tenth warms caches
  }
  std::sort(micros.begin(), micros.end());
  return {micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.front()};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::stoi(argv[1]) : 500;
  const auto config = dv::config::build_host_config();
  const dv::content::ServeSettings settings{config.content_security_policy, config.console_origin};
  const auto& table = dv::content::console_table();

  // The largest file by its decompressed size.
  std::string largest;
  std::size_t largest_size = 0, compressed = 0;
  for (const auto& entry : table.entries) {
    auto size = dv::content::serve(table, settings, "/" + std::string(entry.key)).body.size();
    if (size > largest_size) {
      largest_size = size;
      largest = "/" + std::string(entry.key);
      compressed = entry.brotli.size();
    }
  }

  std::printf("file table: %zu files; %d requests per row after a warm-up\n", table.entries.size(), rounds);
  std::printf("%-44s %10s %10s %10s %10s\n", "request", "bytes", "min us", "median us", "p99 us");
  const std::vector<std::string> paths{largest, "/index.html", "/en/login"};
  for (const auto& path : paths) {
    auto f = time_requests(table, settings, path, rounds);
    auto bytes = dv::content::serve(table, settings, path).body.size();
    std::printf("%-44s %10zu %10.1f %10.1f %10.1f\n", path.c_str(), bytes, f.min_us, f.median_us, f.p99_us);
  }
  std::printf("largest file %s: %zu bytes, %zu compressed\n", largest.c_str(), largest_size, compressed);
  return 0;
}

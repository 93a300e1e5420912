// Time to answer requests from the console file table (decompression per
// request, content type, policy header), beside a plain Brotli decode of the
// largest file. Prints figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <brotli/decode.h>

#include "config/host_config.hpp"
#include "content/serve.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double median_us, p99_us, min_us;
};

// Calls the task rounds + rounds / 10 times and keeps exactly rounds samples: for 500 it makes 550
// calls and drops the first 50. At least one round is needed, since the figures are read out of
// the samples.
Figures time_rounds(int rounds, const std::function<void()>& task) {
  std::vector<double> micros;
  micros.reserve(rounds);
  for (int i = 0; i < rounds + rounds / 10; ++i) {
    auto start = Clock::now();
    task();
    auto took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (i >= rounds / 10) micros.push_back(took);  // the first tenth warms caches
  }
  std::sort(micros.begin(), micros.end());
  // Positions in the sorted list: with 500 samples the median is index 250 and the p99 is index
  // 495, which leaves four samples after it.
  return {micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.front()};
}

void print_row(const std::string& name, std::size_t bytes, const Figures& f) {
  std::printf("%-44s %10zu %10.1f %10.1f %10.1f\n", name.c_str(), bytes, f.min_us, f.median_us, f.p99_us);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::stoi(argv[1]) : 500;
  const auto config = dv::config::build_host_config();
  const dv::content::ServeSettings settings{config.content_security_policy, config.console_origin};
  const auto& table = dv::content::console_table();
  const auto& largest = *std::max_element(table.entries.begin(), table.entries.end(),
                                          [](const auto& a, const auto& b) { return a.size < b.size; });
  // The table key is used without a leading slash, so one is added to make a request path.
  const std::string largest_path = "/" + std::string(largest.key);

  std::printf("file table: %zu files; %d requests per row after a warm-up\n", table.entries.size(), rounds);
  std::printf("%-44s %10s %10s %10s %10s\n", "request", "bytes", "min us", "median us", "p99 us");
  Figures largest_served{};
  for (const std::string& path : {largest_path, std::string("/index.html"), std::string("/en/login")}) {
    std::size_t bytes = 0;
    // The status check sits inside the timed task and counts in each sample. An answer other than
    // 200 is reported on stderr and the run goes on.
    auto f = time_rounds(rounds, [&] {
      auto answer = dv::content::serve(table, settings, path);
      if (answer.status != 200) std::fprintf(stderr, "status %d for %s\n", answer.status, path.c_str());
      bytes = answer.body.size();
    });
    if (path == largest_path) largest_served = f;
    print_row(path, bytes, f);
  }

  // The floor: the same stream decoded into a buffer that already exists.
  std::vector<std::uint8_t> out(largest.size);
  auto decode = time_rounds(rounds, [&] {
    // Set again for each call: the decoder reads the buffer's capacity from size and writes the
    // decoded length back into it.
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(largest.brotli.size(), largest.brotli.data(), &size, out.data()) !=
        BROTLI_DECODER_RESULT_SUCCESS)
      std::fputs("damaged entry\n", stderr);
  });
  print_row("plain Brotli decode of " + std::string(largest.key), largest.size, decode);
  // The ratio is decode time over serve time, so a lower figure means slower serving: 300 us
  // against 400 us prints 0.75.
  std::printf("largest file %s: %zu bytes, %zu compressed; answer speed %.2f x a plain decode (median)\n",
              largest_path.c_str(), largest.size, largest.brotli.size(), decode.median_us / largest_served.median_us);
  return 0;
}

// A console build served on the API's own origin (--console).
#include "harness.hpp"

#include <fstream>

namespace dv::test {
namespace {

// Writes a two-file console build into the test's data directory, points the server's
// configuration at it, and fetches it back beside the API. Requests use raw with a leading "//",
// which asks from the server root instead of under /api/v1.
class ConsoleTest : public ApiTest {
  void configure(http::Config& config) override {
    console_ = data_dir() / "console";
    std::filesystem::create_directories(console_ / "assets");
    std::ofstream(console_ / "index.html") << "<!doctype html><title>Dunvelo</title>";
    std::ofstream(console_ / "assets" / "app.js") << "console.log(1)";
    config.console_dir = console_;
  }
  std::filesystem::path console_;
};

TEST_F(ConsoleTest, ServesTheConsoleBesideTheApi) {
  auto index = raw("GET", "//", "", "");
  EXPECT_EQ(index.status, 200);
  EXPECT_TRUE(index.header("Content-Type").starts_with("text/html"));
  EXPECT_TRUE(index.header("Content-Security-Policy").starts_with("default-src 'self'; script-src 'self';"))
      << "the page runs under the console's policy";
  EXPECT_NE(index.header("Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos)
      << "no other site may frame the console";
  auto script = raw("GET", "//assets/app.js", "", "");
  EXPECT_EQ(script.status, 200);
  // The policy governs the page that loads the script, so the script's own answer carries none.
  EXPECT_EQ(script.header("Content-Security-Policy"), "");
  EXPECT_EQ(call("GET", "/app-version").status, 200);
  auto missing = raw("GET", "//assets/none.js", "", "");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.error_code(), "NOT_FOUND");
  // The console folder lies directly in data_dir, so ".." would step into the data directory
  // itself.
  EXPECT_EQ(raw("GET", "//../dunvelo.sqlite", "", "").status, 404) << "nothing outside the build";
}

}  // namespace
}  // namespace dv::test

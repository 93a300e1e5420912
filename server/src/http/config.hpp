#pragma once
// How the server was started: what the command line decides.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dv::http {

struct Config {
  std::filesystem::path data_dir;
  // Where people reach the console: e-mailed links begin with it, and an
  // https origin makes the refresh cookie Secure.
  std::string public_origin = "http://127.0.0.1:8787";
  std::vector<std::string> cors_origins = {"http://127.0.0.1:8787", "http://localhost:5173",
                                           "http://127.0.0.1:5173", "dunvelo://localhost"};
  std::optional<std::filesystem::path> console_dir;  // a console build served at "/"
  std::size_t max_request_bytes = 16 * 1024 * 1024;  // whole request, uploads included
  std::size_t max_json_bytes = 1024 * 1024;

  bool https() const { return public_origin.starts_with("https://"); }
};

}  // namespace dv::http

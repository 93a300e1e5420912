#pragma once
// How the server was started: what the command line decides.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"

namespace dv::http {

struct Config {
  std::filesystem::path data_dir;
  // Where people reach the console: e-mailed links begin with it, and an
  // https origin makes the refresh cookie Secure.
  std::string public_origin = "http://127.0.0.1:8787";
  // Origins whose pages may call the API with credentials. The Staff Host's
  // own scheme is the one default: no web page can claim it. Development
  // servers are named on the command line.
  std::vector<std::string> cors_origins = {"dunvelo://localhost"};
  std::optional<std::filesystem::path> console_dir;  // a console build served at "/"
  std::size_t max_request_bytes = 16 * 1024 * 1024;  // a multipart upload's parts together
  std::size_t max_json_bytes = 1024 * 1024;          // any other body
  // Reading a request (server/docs/security.md says why these values).
  std::chrono::milliseconds head_timeout{10'000};  // from connecting or the last answer to a whole head
  std::chrono::milliseconds body_timeout{60'000};  // from the head to the end of the body
  std::chrono::milliseconds write_timeout{5'000};  // a stalled reader of an answer
  std::size_t max_head_bytes = 32 * 1024;
  std::size_t max_waiting_connections = 1000;
  std::size_t worker_threads = 32;
  // Slow routes and their share of the workers (http/admission.hpp): a
  // route slower than slow_request runs on slow_slots at once (none: one
  // fewer than the cores the server may run on, at least one); once only
  // reserved_workers are free, a route running route_share is refused 503.
  std::chrono::milliseconds slow_request{50};
  std::optional<std::size_t> slow_slots;
  std::size_t reserved_workers = 8;
  std::size_t route_share = 4;
  int listen_backlog = 1024;
  // Requests of one kind a client account may raise in an hour (platform/request_rate.hpp).
  int client_requests_per_hour = 20;

  // Tests only (--test-lose-receipt-answers): this many receipt uploads are
  // kept but answered 503, as if the answer were lost on the way.
  std::shared_ptr<std::atomic<int>> lose_receipt_answers;
  // Tests only: runs while a CSV export has read its report and not yet
  // written its audit entry, as if the reading were long.
  std::function<void()> while_exporting;

  // The business clock (platform/clock.hpp); movable with --test-clock.
  std::shared_ptr<platform::Clock> clock = std::make_shared<platform::Clock>();

  bool https() const { return public_origin.starts_with("https://"); }
};

}  // namespace dv::http

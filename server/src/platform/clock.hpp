#pragma once
// The business clock: "now" for deadlines and bookings. It is the real
// clock, moved forward by an offset that only a server started with
// --test-clock lets a test change (POST /test/clock). Sessions and tokens
// keep the real clock, so moving this one never signs anyone out.
//
// Work that falls due with time (an unpaid booking's deadline, uploads no
// record took up) registers here; a worker runs it once a minute, and a test clock runs it at once
// after each move.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "db/database.hpp"

namespace dv::http {
class Router;
}

namespace dv::platform {

class Clock {
 public:
  explicit Clock(bool movable = false) : movable_(movable) {}
  std::int64_t now() const;  // unix seconds
  bool movable() const { return movable_; }
  void advance(std::int64_t seconds) { offset_ += seconds; }

 private:
  bool movable_;
  std::atomic<std::int64_t> offset_{0};
};

// Each job runs in its own write transaction on the connection given, with
// the data directory for work on stored files; one job per name (a later
// registration replaces it).
using DueJob = std::function<void(db::Connection& db, std::int64_t now, const std::filesystem::path& data_dir)>;
void on_due(std::string_view name, DueJob job);
// Runs every job; a failing job is logged and does not stop the others.
void run_due(db::Connection& db, std::int64_t now, const std::filesystem::path& data_dir);

// Runs the due jobs every `every` on a connection of its own until destroyed.
class DueWorker {
 public:
  DueWorker(db::Database& database, std::shared_ptr<const Clock> clock, std::filesystem::path data_dir,
            std::chrono::seconds every = std::chrono::seconds(60));
  ~DueWorker();
  DueWorker(const DueWorker&) = delete;
  DueWorker& operator=(const DueWorker&) = delete;

 private:
  void loop();
  db::Database& database_;
  std::shared_ptr<const Clock> clock_;
  std::filesystem::path data_dir_;
  std::chrono::seconds every_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// POST /test/clock {advance_seconds}: only on a movable clock, else 404.
void register_clock_routes(http::Router& router);

}  // namespace dv::platform

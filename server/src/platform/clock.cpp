/*
 * Keeps the business clock and runs the work that falls due by it. Areas register named jobs in
 * one process-wide table, and two callers run them: a background thread at a fixed interval, and
 * the test route right after it moves the clock. Both go through run_due, so a job sees the same
 * kind of call either way.
 */
#include "platform/clock.hpp"

#include <map>
#include <string>
#include <vector>

#include "auth/secrets.hpp"
#include "http/error.hpp"
#include "http/log.hpp"
#include "http/router.hpp"
#include "rules/bodies.hpp"

namespace dv::platform {
namespace {

struct Jobs {
  std::mutex mutex;
  std::map<std::string, DueJob, std::less<>> by_name;
};

// Built on first use, so a job can be registered even while other static objects are still being
// initialized.
Jobs& jobs() {
  static Jobs all;
  return all;
}

http::Reply move_clock(http::Context& ctx) {
  if (!ctx.config.clock->movable()) throw http::Error(404, "NOT_FOUND");
  const http::Json body = ctx.json();
  const auto seconds = body.find("advance_seconds");
  // The type is tested before the value is read. Refusing negative numbers means this route can
  // only move the clock forward.
  if (seconds == body.end() || !seconds->is_number_integer() || seconds->get<std::int64_t>() < 0)
    http::refuse_field("advance_seconds", "invalid_value");
  ctx.config.clock->advance(seconds->get<std::int64_t>());
  const auto now = ctx.config.clock->now();
  run_due(ctx.db, now, ctx.config.data_dir);
  return http::data({{"now", now}});
}

}  // namespace

std::int64_t Clock::now() const { return auth::unix_now() + offset_.load(); }

void on_due(std::string_view name, DueJob job) {
  std::lock_guard lock(jobs().mutex);
  jobs().by_name.insert_or_assign(std::string(name), std::move(job));
}

void run_due(db::Connection& db, std::int64_t now, const std::filesystem::path& data_dir) {
  std::vector<std::pair<std::string, DueJob>> due;
  {
    // The jobs are copied under the lock and run after it is released, so a slow job blocks no
    // registration and a job may itself call on_due without deadlock.
    std::lock_guard lock(jobs().mutex);
    due.assign(jobs().by_name.begin(), jobs().by_name.end());
  }
  for (const auto& [name, job] : due) {
    try {
      job(db, now, data_dir);
    } catch (const std::exception& error) {
      log::error("due work " + name + ": " + error.what());
    }
  }
}

// The thread starts inside the initializer list and uses the other members at once. It is safe
// only while thread_ stays the last member declared.
DueWorker::DueWorker(db::Database& database, std::shared_ptr<const Clock> clock, std::filesystem::path data_dir,
                     std::chrono::seconds every)
    : database_(database), clock_(std::move(clock)), data_dir_(std::move(data_dir)), every_(every), thread_([this] {
        loop();
      }) {}

DueWorker::~DueWorker() {
  {
    // Setting the flag under the mutex keeps the loop from missing it between its test and its
    // sleep. The join then waits for a pass already running to finish.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void DueWorker::loop() {
  std::unique_lock lock(mutex_);
  // wait_for returns the flag: false after a full interval, which runs a pass, and true on
  // stopping, which ends the loop. The first pass therefore comes one interval after the start.
  while (!wake_.wait_for(lock, every_, [this] { return stopping_; })) {
    // Released during the pass so that the destructor can set the flag meanwhile.
    lock.unlock();
    try {
      auto db = database_.connect();
      run_due(*db, clock_->now(), data_dir_);
    } catch (const std::exception& error) {
      log::error(std::string("due work: ") + error.what());
    }
    lock.lock();
  }
}

void register_clock_routes(http::Router& router) {
  // Open to anyone: it exists only on a test server.
  router.post("/test/clock", http::access::anyone, move_clock);
}

}  // namespace dv::platform

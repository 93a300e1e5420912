#pragma once
// Entry point of every bridge call. Order of checks: key and origin, then
// the permission set (unknown → "Command X not found", refused →
// "Command X not allowed by ACL"), then argument decoding ("invalid args …"),
// then the command: on the main thread at once, or on a worker with the
// reply posted back to the main thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/permissions.hpp"
#include "bridge/registry.hpp"

namespace dv::bridge {

// What the backend provides to the core.
struct MainThread {
  // Runs `work` on the main thread soon; callable from any thread.
  std::function<void(std::function<void()> work)> post;
  // Evaluates `script` in the console page; main thread only.
  std::function<void(const std::string& script)> run_script;
};

// Where a call came from, as seen by the backend.
struct CallSource {
  std::string_view window;  // label of the calling window ("main")
  std::string_view origin;  // scheme://host[:port] of the calling page
};

// Called exactly once per call, on the main thread, with the reply text
// {"ok": value} or {"error": value} to hand back to the page.
using Reply = std::function<void(std::string reply_json)>;

class Dispatcher {
 public:
  Dispatcher(std::string key, std::string console_origin, PermissionSet permissions, Registry registry,
             MainThread main_thread, unsigned workers = 4);
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Main thread. `message` is what the page posted: {key, cmd, args}.
  void handle(CallSource source, const nlohmann::json& message, Reply reply);

 private:
  void run_on_worker(std::function<void()> job);
  void worker_loop();
  void deliver(std::uint32_t channel, nlohmann::json message);

  std::string key_;
  std::string console_origin_;
  PermissionSet permissions_;
  Registry registry_;
  MainThread main_thread_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// scheme://host[:port] of an absolute URI; empty when it has none.
std::string origin_of(std::string_view uri);

}  // namespace dv::bridge

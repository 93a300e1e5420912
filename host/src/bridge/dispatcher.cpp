/*
 * Takes a call from the page through its checks, runs the command and answers with a JSON text
 * holding either ok or error. Arguments are decoded on the thread that calls handle, and the
 * resulting task runs either there or on a worker. Workers share one job queue under a mutex, and
 * their replies and channel messages are posted to the main thread. The destructor joins the
 * workers, so a job that is already running can still use the dispatcher.
 */
#include "bridge/dispatcher.hpp"

#include <sodium.h>

#include "bridge/page_scripts.hpp"

namespace dv::bridge {

namespace {

// Invalid UTF-8 in a value is replaced when dumping; the default handling would throw and leave
// the call without a reply.
std::string reply_text(const Outcome& outcome) {
  nlohmann::json envelope;
  envelope[outcome.ok ? "ok" : "error"] = outcome.value;
  return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// An exception leaving a worker's thread function would end the process, so it becomes a rejection
// here.
Outcome run_guarded(const Task& task) {
  try {
    return task();
  } catch (const std::exception& e) {
    return Outcome::reject(e.what());
  }
}

// sodium_memcmp compares a fixed number of bytes, so the sizes must match first.
bool same_key(const std::string& expected, const std::string& given) {
  return expected.size() == given.size() && sodium_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

}  // namespace

std::string origin_of(std::string_view uri) {
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  const auto authority_end = uri.find_first_of("/?#", scheme_end + 3);
  return std::string(uri.substr(0, authority_end));
}

// With zero workers nothing empties the queue, so such a dispatcher suits only commands that run
// on the main thread.
Dispatcher::Dispatcher(std::string key, std::string console_origin, PermissionSet permissions, Registry registry,
                       MainThread main_thread, unsigned workers)
    : key_(std::move(key)),
      console_origin_(std::move(console_origin)),
      permissions_(std::move(permissions)),
      registry_(std::move(registry)),
      main_thread_(std::move(main_thread)) {
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { worker_loop(); });
}

Dispatcher::~Dispatcher() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that a worker cannot miss it between testing the condition and going
    // to sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void Dispatcher::handle(CallSource source, const nlohmann::json& message, Reply reply) {
  const auto refuse = [&](std::string text) { reply(reply_text(Outcome::reject(std::move(text)))); };
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string())
    return refuse("Bridge call refused: malformed message");
  const auto key =
      message.value("key", nlohmann::json()).is_string() ? message["key"].get<std::string>() : std::string();
  if (!same_key(key_, key)) return refuse("Bridge call refused: invalid bridge key");
  if (source.origin != console_origin_)
    return refuse("Bridge call refused: origin " + std::string(source.origin) + " is not the console's");

  const auto name = message["cmd"].get<std::string>();
  const Command* command = registry_.find(name);
  if (command == nullptr) return refuse("Command " + name + " not found");
  if (!permissions_.admits(source.window, name)) return refuse("Command " + name + " not allowed by ACL");

  static const nlohmann::json kNoArgs = nlohmann::json::object();
  // Missing and null arguments both read as an empty object, which is static so the reference
  // stays valid.
  const auto& raw_args = message.contains("args") && !message["args"].is_null() ? message["args"] : kNoArgs;
  Task task;
  try {
    task = command->prepare(
        Args(name, raw_args, [this](std::uint32_t id, nlohmann::json m) { deliver(id, std::move(m)); }));
  } catch (const InvalidArgs& e) {
    return refuse(e.what());
  }

  if (command->runs == Runs::on_main_thread) return reply(reply_text(run_guarded(task)));
  // The message may be gone by the time this runs, so the job owns its task and reply.
  run_on_worker([this, task = std::move(task), reply = std::move(reply)] {
    auto text = reply_text(run_guarded(task));
    main_thread_.post([reply, text = std::move(text)] { reply(text); });
  });
}

void Dispatcher::deliver(std::uint32_t channel, nlohmann::json message) {
  auto script = channel_delivery_script(channel, message);
  main_thread_.post([run = main_thread_.run_script, script = std::move(script)] { run(script); });
}

void Dispatcher::run_on_worker(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void Dispatcher::worker_loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping wins over waiting work: jobs still queued are dropped without a reply.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs with the lock released, so other workers can take jobs meanwhile.
    job();
  }
}

}  // namespace dv::bridge

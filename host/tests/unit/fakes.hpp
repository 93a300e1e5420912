/*
 * Stands in for the platform services with fakes that record what they are asked and give answers
 * set by the test, and wires the real dispatcher and host commands to them. TestHost::call() hands
 * a message to the dispatcher, then runs work posted by worker threads on the test's own thread
 * until the reply comes. Tests set up the fakes before a call and read their records after it.
 * Only the queue of posted work is guarded by a mutex.
 */
#pragma once
// Test doubles for the platform services and a host wired from them.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "bridge/dispatcher.hpp"
#include "commands/host_commands.hpp"
#include "config/host_config.hpp"
#include "update/http_client.hpp"

namespace dv::test {

// An in-memory store keyed by target name. `fail_with` is looked at before `entries`, so a call
// made to fail changes nothing, and zero means success as in the return values.
struct FakeCredentialStore : platform::CredentialStore {
  struct Entry {
    std::string user_name;
    std::vector<std::uint8_t> secret;
    std::string comment;
  };
  std::map<std::string, Entry> entries;
  std::uint32_t fail_with = 0;  // returned by every call when set

  std::uint32_t write(const platform::GenericCredential& c) override {
    if (fail_with) return fail_with;
    // The secret is copied, so the entry doesn't depend on the caller's buffer, and a second write
    // under the same target replaces the first.
    entries[c.target_name] = {c.user_name, {c.secret.begin(), c.secret.end()}, c.comment};
    return 0;
  }
  std::uint32_t read(const std::string& target, std::vector<std::uint8_t>& secret) override {
    if (fail_with) return fail_with;
    const auto it = entries.find(target);
    if (it == entries.end()) return platform::store_error::not_found;
    // `secret` is set only on success; on an error the caller's vector keeps what it held.
    secret = it->second.secret;
    return 0;
  }
  std::uint32_t remove(const std::string& target) override {
    if (fail_with) return fail_with;
    return entries.erase(target) ? 0 : platform::store_error::not_found;
  }
};

struct FakeSaveDialog : platform::SaveDialog {
  // Empty stands for a cancelled dialog, which is also the default.
  std::optional<std::filesystem::path> answer;
  std::vector<std::string> asked;
  // Lets a test check that the dialog was asked off the main thread.
  std::thread::id asked_on;
  std::optional<std::filesystem::path> ask_save_path(const std::string& name) override {
    asked.push_back(name);
    asked_on = std::this_thread::get_id();
    return answer;
  }
};

struct FakeNotifier : platform::Notifier {
  std::vector<std::pair<std::string, std::string>> shown;
  void show(const std::string& title, const std::string& body) override { shown.emplace_back(title, body); }
};

struct FakeShell : platform::Shell {
  std::vector<std::pair<std::string, std::string>> opened;
  std::optional<std::string> fail_with;
  std::optional<std::string> open(const std::string& target, const std::string& parameters) override {
    // A failing open is not recorded, so `opened` lists successes only.
    if (fail_with) return fail_with;
    opened.emplace_back(target, parameters);
    return std::nullopt;
  }
};

// restart() and exit() cannot return; the fake records them and ends the
// call by throwing (the dispatcher turns that into a rejection).
struct ProcessEnded : std::exception {
  bool restarted;
  int code;
  ProcessEnded(bool r, int c) : restarted(r), code(c) {}
};

struct FakeProcess : platform::Process {
  std::filesystem::path executable = "/nonexistent/dunvelo-staff";
  std::vector<std::string> args;
  std::filesystem::path executable_path() const override { return executable; }
  std::vector<std::string> arguments() const override { return args; }
  mutable int restarts = 0;
  mutable std::optional<int> exit_code;
  [[noreturn]] void restart() override {
    // The record is made before the throw, which is the only way out of a [[noreturn]] function
    // here other than ending the test process.
    ++restarts;
    throw ProcessEnded(true, 0);
  }
  [[noreturn]] void exit(int code) override {
    exit_code = code;
    throw ProcessEnded(false, code);
  }
};

// Answers by exact address. An address without an entry, or one with `answered` false, behaves
// like a server that can't be reached, and the request is recorded in either case.
struct FakeHttp : update::HttpClient {
  struct Answer {
    long status = 200;
    std::string body;
    bool answered = true;
  };
  std::map<std::string, Answer> answers;
  std::vector<update::HttpRequest> requests;
  update::HttpResult get(const update::HttpRequest& request) override {
    requests.push_back(request);
    const auto it = answers.find(request.url);
    if (it == answers.end() || !it->second.answered) return {false, 0, "no answer"};
    const auto& a = it->second;
    // A refused start still reports the status as answered, with no body delivered, as the curl
    // client does.
    if (request.on_start && !request.on_start(a.status, a.body.size())) return {true, a.status, {}};
    // Two pieces, to show progress per piece.
    const auto half = a.body.size() / 2;
    // Five bytes come as pieces of 2 and 3. A single byte gives half = 0, so the first piece is
    // skipped and one piece of 1 arrives. An empty body makes no call at all.
    const auto* data = reinterpret_cast<const std::uint8_t*>(a.body.data());
    if (request.on_body) {
      if (half) request.on_body({data, half});
      if (a.body.size() > half) request.on_body({data + half, a.body.size() - half});
    }
    return {true, a.status, {}};
  }
};

// The registered host commands behind a dispatcher whose main thread is the
// test's thread: call() pumps posted work until the reply arrives.
class TestHost {
 public:
  // Members are initialised in the order they are declared, so `config` and the fakes must stay
  // above `services`, which is built from them. The dispatcher comes last, in the body, because it
  // takes over a registry that must be filled first.
  explicit TestHost(config::HostConfig cfg = config::build_host_config())
      : config(std::move(cfg)), services{config, credentials, save_dialog, notifier, shell, process, http, resources} {
    bridge::Registry registry;
    commands::register_host_commands(registry, services);
    dispatcher.emplace(key, config.console_origin, config.permissions, std::move(registry),
                       bridge::MainThread{[this](std::function<void()> work) { post(std::move(work)); },
                                          [this](const std::string& s) { scripts.push_back(s); }});
  }

  // A worker may still be inside post() when the reply is in: join the
  // workers before the queue they post to (declared later) is gone.
  ~TestHost() { dispatcher.reset(); }

  // The reply envelope ({"ok": …} or {"error": …}).
  nlohmann::json call(const std::string& cmd, nlohmann::json args = nlohmann::json::object(),
                      std::string_view origin = "dunvelo://localhost", std::string_view window = "main",
                      std::optional<std::string> with_key = std::nullopt) {
    // Set by the callback, either during handle() or later from posted work run by pump().
    std::optional<std::string> reply;
    dispatcher->handle({window, origin}, {{"key", with_key.value_or(key)}, {"cmd", cmd}, {"args", args}},
                       [&](std::string text) {
                         replied_on = std::this_thread::get_id();
                         reply = std::move(text);
                       });
    // The limit turns a command that never replies into an exception instead of a hung test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reply && std::chrono::steady_clock::now() < deadline) pump();
    if (!reply) throw std::runtime_error("no reply to " + cmd);
    // Runs what is still queued once the reply is in, so that its effects, such as entries in
    // `scripts`, can be seen when call() returns.
    pump_now();
    return nlohmann::json::parse(*reply);
  }

  // Twenty characters, the length of a real bridge key. call() sends it unless `with_key` says
  // otherwise, and an empty `with_key` sends an empty key.
  std::string key = "0123456789abcdefghij";
  config::HostConfig config;
  FakeCredentialStore credentials;
  FakeSaveDialog save_dialog;
  FakeNotifier notifier;
  FakeShell shell;
  FakeProcess process;
  FakeHttp http;
  bridge::Resources resources;
  commands::Services services;
  std::vector<std::string> scripts;  // run in the page, in order
  std::thread::id replied_on;        // thread of the last reply
  // Optional so that it can be built late in the constructor and destroyed early in the
  // destructor.
  std::optional<bridge::Dispatcher> dispatcher;

 private:
  // Called from worker threads. The lock is released before the wake-up, so the woken thread can
  // take it at once.
  void post(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      posted_.push_back(std::move(work));
    }
    wake_.notify_one();
  }
  // Waits at most 50 ms for work, so the loop in call() gets to check its deadline even when
  // nothing is posted.
  void pump() {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return !posted_.empty(); });
    run_posted(lock);
  }
  void pump_now() {
    std::unique_lock lock(mutex_);
    run_posted(lock);
  }
  // Expects the lock held and returns with it held. It is let go while a piece of work runs,
  // because that work may post more, and taking the same mutex twice on one thread would deadlock.
  // Work posted meanwhile is run in the same loop, in order.
  void run_posted(std::unique_lock<std::mutex>& lock) {
    while (!posted_.empty()) {
      auto work = std::move(posted_.front());
      posted_.pop_front();
      lock.unlock();
      work();
      lock.lock();
    }
  }
  // Guards `posted_`.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace dv::test

// dunvelo-server: the reference platform server.
#include <CLI/CLI.hpp>

#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <iostream>
#include <optional>
#include <thread>

#include "auth/mail.hpp"
#include "auth/secrets.hpp"
#include "db/migrations.hpp"
#include "http/log.hpp"
#include "http/server.hpp"
#include "platform/clock.hpp"
#include "platform/settings.hpp"
#include "seed/seed.hpp"

namespace {

// A signal handler takes no argument of its own, so it reaches the server through this pointer;
// null until the server is bound.
dv::http::Server* running = nullptr;

void stop_on_signal(int) {
  if (running) running->stop();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Dunvelo reference platform server"};
  std::string listen = "127.0.0.1:8787";
  std::string data_dir;
  std::string console_dir;
  std::string public_origin;
  std::vector<std::string> cors_origins;
  std::vector<std::string> settings;
  bool demo = false, outbox = false, test_clock = false;
  int lose_receipt_answers = 0;
  app.add_option("--listen", listen, "HOST:PORT to serve on")->capture_default_str();
  app.add_option("--data", data_dir, "directory of the database and stored files (created when missing)")->required();
  app.add_flag("--demo", demo, "seed demo data into an empty database");
  app.add_option("--console", console_dir, "also serve this console build at /")->check(CLI::ExistingDirectory);
  app.add_option("--cors-origin", cors_origins,
                 "an origin whose pages may call the API with credentials (repeatable; replaces the "
                 "default, the Staff Host's dunvelo://localhost)");
  app.add_option("--public-origin", public_origin,
                 "origin of the console in e-mailed links (default http://LISTEN; https makes cookies Secure)");
  app.add_option("--setting", settings, "KEY=VALUE platform setting applied at start (repeatable)");
  app.add_flag("--outbox", outbox, "print the outbox (every e-mail sent) and exit");
  app.add_option("--test-lose-receipt-answers", lose_receipt_answers,
                 "for tests of clients' retries: keep the first N receipt uploads but answer them 503")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--test-clock", test_clock,
               "for tests: POST /test/clock moves the business clock forward and runs the due work at once");
  // Returns from main on a bad option or --help, with the exit code CLI11 gives.
  CLI11_PARSE(app, argc, argv);

  // HOST:PORT, the host of an IPv6 address in brackets.
  const auto colon = listen.rfind(':');
  // The last colon splits the text, so "[::1]:8787" gives "[::1]" and "8787". Without a colon both
  // halves stay empty and the check below refuses them.
  std::string host = colon == std::string::npos ? std::string() : listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  int port = -1;
  const auto port_text = colon == std::string::npos ? std::string() : listen.substr(colon + 1);
  // Text that is no number or overflows an int leaves port at -1, and "80x" stops at the x, short
  // of the end; each is refused below. Port 0 passes and means any free port.
  const auto parsed = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (host.empty() || port < 0 || port > 65535 || parsed.ptr != port_text.data() + port_text.size()) {
    std::cerr << "dunvelo-server: --listen takes HOST:PORT, e.g. 127.0.0.1:8787\n";
    return 2;
  }

  try {
    dv::auth::init_crypto();
    auto database = dv::db::open_unmigrated(data_dir);
    // The database was opened unmigrated, so the schema is brought up to date before the outbox is
    // read. No server is made on this path.
    if (outbox) {
      auto db = database->connect();
      dv::db::migrate(*db, dv::db::all_migrations());
      dv::auth::print_outbox(*db, std::cout);
      return 0;
    }

    dv::http::Config config;
    config.data_dir = data_dir;
    config.public_origin = public_origin.empty() ? "http://" + listen : public_origin;
    if (!cors_origins.empty()) config.cors_origins = cors_origins;
    if (!console_dir.empty()) config.console_dir = console_dir;
    // Held by shared_ptr because the server takes its own copy of the config: the copies count
    // down one number.
    if (lose_receipt_answers > 0)
      config.lose_receipt_answers = std::make_shared<std::atomic<int>>(lose_receipt_answers);
    // The server's config and the due-work thread below share this one clock, so a time moved
    // forward in one is seen by the other.
    config.clock = std::make_shared<dv::platform::Clock>(test_clock);

    // The port opens first and answers 503 STARTING until the schema steps,
    // the seed and the settings are done: a long step on a large database
    // never leaves it closed, and no request sees a schema half-way.
    dv::http::Server server(config, *database);
    // The flag is false by default, so it has to be raised before run() can accept a request.
    server.set_starting(true);
    // With port 0 the real port is known only from this result, which is why the logged address
    // uses it.
    const int bound = server.bind(host, port);
    // Set before the handlers are installed, so a signal that reaches them finds the server.
    running = &server;
    std::signal(SIGINT, stop_on_signal);
    std::signal(SIGTERM, stop_on_signal);
    const std::string address = "http://" + host + ":" + std::to_string(bound) + "/api/v1";
    dv::log::info("starting on " + address);

    // Unpaid bookings, unused uploads and the like, once a minute; stopped before the server goes.
    std::optional<dv::platform::DueWorker> due_work;
    // A plain string is enough: the start thread writes it and this thread reads it only after
    // join(). stopped is atomic because both threads use it while running.
    std::string start_failure;
    std::atomic<bool> stopped{false};
    // run() blocks this thread, so the start-up work needs its own. An exception leaving a thread
    // would end the process, hence the catch that hands its text over in start_failure.
    std::jthread start([&] {
      try {
        {
          auto db = database->connect();
          dv::db::migrate(*db, dv::db::all_migrations());
          if (demo) dv::seed::run(*db, {data_dir, std::cout});
          std::cout.flush();
          // Applied after the seed, so a value given on the command line has the last word.
          for (const auto& assignment : settings) dv::platform::set_setting_from_text(*db, assignment);
        }
        // Made before the flag is lowered: if this throws, the server never leaves the starting
        // state and the failure is handled like a failed migration.
        due_work.emplace(*database, config.clock, config.data_dir);
        server.set_starting(false);
        dv::log::info("serving " + address);
      } catch (const std::exception& error) {
        start_failure = error.what();
        // A stop before run() accepts would be lost.
        while (!stopped) {
          server.stop();
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
    });
    server.run();
    // Ends the retry loop of a failed start; set after join() instead, it would leave both threads
    // waiting for each other.
    stopped = true;
    start.join();
    // Only after join(), since the start thread is the one that creates it and may do so even
    // after a stop arrived during a long migration.
    due_work.reset();
    // Turns a failed start into exit code 1 through the catch below; an ordinary stop leaves the
    // text empty and returns 0.
    if (!start_failure.empty()) throw std::runtime_error(start_failure);
  } catch (const std::exception& error) {
    std::cerr << "dunvelo-server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

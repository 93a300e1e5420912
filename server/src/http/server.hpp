#pragma once
// The HTTP server: /api/v1 routes, JSON envelopes for every failure, CORS
// for the console's origins, the client version gate, and optionally a
// console build on the same origin.
#include <atomic>
#include <memory>
#include <string>

#include <httplib.h>

#include "db/database.hpp"
#include "http/admission.hpp"
#include "http/config.hpp"
#include "http/listener.hpp"
#include "http/router.hpp"
#include "http/server_keys.hpp"

namespace dv::http {

inline constexpr const char* api_prefix = "/api/v1";

class Server {
 public:
  Server(Config config, db::Database& database);

  // Binds host:port (port 0: any free port) and gives the port bound.
  int bind(const std::string& host, int port);
  void run();  // serves until stop()
  // Returns once run() accepts connections; a stop() before that would be lost.
  void wait_until_ready() const;
  void stop();
  // While starting, every API request is answered 503 STARTING: the
  // database may still be on its way to the current schema.
  void set_starting(bool starting) { starting_ = starting; }

 private:
  // reader: the body's, for methods that carry one.
  void dispatch(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader);
  void answer_preflight(const httplib::Request& request, httplib::Response& response) const;
  void add_cors_headers(const httplib::Request& request, httplib::Response& response) const;
  bool allowed_origin(const std::string& origin) const;
  void check_app_version(const httplib::Request& request, db::Connection& db) const;

  Config config_;
  db::Database& database_;
  ServerKeys keys_;
  Router router_;
  Admission admission_;
  std::atomic<bool> starting_{false};
  Listener http_;
};

}  // namespace dv::http

#pragma once
// httplib's server with our own handling of connections: request heads are
// awaited by the doorway, off the workers; bodies are read before a
// deadline; a connection is kept only when its request was read exactly;
// the listening socket is not shared with other processes and has a
// backlog for real load.
#include <atomic>
#include <string>
#include <utility>

#include <httplib.h>

#include "http/config.hpp"
#include "http/doorway.hpp"

namespace dv::http {

class Listener : public httplib::Server {
 public:
  explicit Listener(const Config& config);

  // Binds host:port (port 0: any free port) and gives the port bound;
  // throws with the reason when it cannot.
  int bind(const std::string& host, int port);
  void run();  // serves until stop()
  // Runs on each answer just before it is written (httplib's post-routing
  // handler, which the listener keeps for itself).
  void before_answer(Handler handler) { before_answer_ = std::move(handler); }

 private:
  struct Exchange;

  // httplib calls this with each accepted socket.
  bool process_and_close_socket(int socket) override;
  // On a worker: answers the request whose head the doorway holds.
  void serve(Doorway::Connection connection);

  const Config& config_;
  Handler before_answer_;
  // The exchange this worker thread answers: the hook before each answer runs on it.
  static thread_local const Exchange* answering_;
  Doorway* doorway_ = nullptr;  // while run() runs
  std::atomic<bool> stopping_{false};
};

}  // namespace dv::http

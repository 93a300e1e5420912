#pragma once
// Where connections wait for a whole request head, all on one thread, so a
// client that sends slowly or not at all never holds a worker. New
// connections and kept-alive ones between requests wait here; one whose
// head is not whole by its deadline, or grows too large, is answered and
// closed.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dv::http {

class Doorway {
 public:
  struct Limits {
    std::chrono::milliseconds head_timeout;
    std::size_t max_head_bytes;
    std::size_t max_connections;
  };
  struct Connection {
    int socket = -1;
    std::string received;    // the whole head, and whatever came after it
    std::size_t served = 0;  // requests answered on it before
  };
  // Called on the doorway's thread with a connection whose head is whole.
  using Ready = std::function<void(Connection)>;

  Doorway(Limits limits, Ready ready);
  ~Doorway();
  Doorway(const Doorway&) = delete;
  Doorway& operator=(const Doorway&) = delete;

  // Takes the socket over (closing it once stopped); any thread.
  void admit(Connection connection);
  // Closes every waiting connection and joins the thread.
  void stop();

 private:
  struct Waiting {
    Connection connection;
    std::chrono::steady_clock::time_point deadline;
  };

  void run();
  void take_admitted();
  // False when the connection left the doorway (handed on or closed).
  bool receive(Waiting& waiting);
  bool hand_on_if_whole(Waiting& waiting);
  void refuse(const Waiting& waiting, const char* status_line);

  Limits limits_;
  Ready ready_;
  int wake_ = -1;  // eventfd: admit() and stop() interrupt the poll
  std::mutex mutex_;
  std::vector<Connection> admitted_;  // guarded by mutex_
  std::vector<Waiting> waiting_;      // the doorway thread's own
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace dv::http

#include "http/listener.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "http/socket_stream.hpp"

namespace dv::http {
namespace {

// Runs each accepted socket's task on the accepting thread: the task only
// hands the socket to the doorway.
class HandOver : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> task) override { task(); }
  void shutdown() override {}
};

// Only SO_REUSEADDR: a restart binds while the last run's connections wait
// out TIME_WAIT, but a second server on the same address fails to bind.
void listening_options(int socket) {
  const int yes = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

void close_socket(int socket) {
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

// Closing with request bytes unread makes the kernel reset the connection,
// and the client may lose the answer (a 413, say) before reading it. So the
// answer is finished first, then what the client still sends is read and
// dropped for a short while.
constexpr auto kLinger = std::chrono::seconds(2);

void close_after_draining(int socket) {
  ::shutdown(socket, SHUT_WR);
  const auto until = Clock::now() + kLinger;
  char dropped[16 * 1024];
  for (;;) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd entry{socket, POLLIN, 0};
    if (wait <= 0 || ::poll(&entry, 1, static_cast<int>(wait)) <= 0) break;
    const auto n = ::recv(socket, dropped, sizeof dropped, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
  }
  ::close(socket);
}

}  // namespace

// One request on a connection, while a worker answers it.
struct Listener::Exchange {
  const SocketStream& stream;
  std::optional<std::size_t> body_end;  // where the body ends, when its length was given

  // An unread or partly read body would be taken for the next request.
  bool read_exactly() const { return body_end == stream.bytes_read(); }
};

thread_local const Listener::Exchange* Listener::answering_ = nullptr;

Listener::Listener(const Config& config) : config_(config) {
  new_task_queue = [] { return new HandOver; };
  set_socket_options(listening_options);
  // Idle kept-alive connections wait in the doorway, where they cost no thread.
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(config.head_timeout).count());
  set_keep_alive_max_count(100);
  // A connection that will be closed says so in its answer, or the client
  // sends its next request on it and loses that one.
  set_post_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    if (answering_ && !answering_->read_exactly()) {
      response.headers.erase("Keep-Alive");
      if (!response.has_header("Connection")) response.set_header("Connection", "close");
    }
    if (before_answer_) before_answer_(request, response);
  });
}

int Listener::bind(const std::string& host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    const int error = errno;
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(error) +
                             (error == EADDRINUSE ? " (is another server running there?)" : ""));
  }
  // httplib listens with a backlog of 5; listening again on the bound socket sets ours.
  if (::listen(svr_sock_, config_.listen_backlog) != 0)
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(bound) + ": " + std::strerror(errno));
  return bound;
}

void Listener::run() {
  httplib::ThreadPool workers(config_.worker_threads);
  Doorway doorway({config_.head_timeout, config_.max_head_bytes, config_.max_waiting_connections},
                  [&](Doorway::Connection connection) {
                    workers.enqueue([this, connection]() mutable { serve(std::move(connection)); });
                  });
  stopping_ = false;
  doorway_ = &doorway;
  listen_after_bind();
  stopping_ = true;
  doorway.stop();
  workers.shutdown();
  doorway_ = nullptr;
}

bool Listener::process_and_close_socket(int socket) {
  ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
  doorway_->admit({socket, {}, 0});
  return true;
}

void Listener::serve(Doorway::Connection connection) {
  SocketStream stream(connection.socket, std::move(connection.received), config_.write_timeout, stopping_);
  const bool last = connection.served + 1 >= keep_alive_max_count_;
  Exchange exchange{stream, std::nullopt};
  answering_ = &exchange;
  bool client_closes = false;
  const bool answered = process_request(stream, last, client_closes, [&](httplib::Request& request) {
    // Only routes that allow ranges answer them (stored files); httplib
    // would cut any answer, error pages included, into every range asked.
    request.ranges.clear();
    stream.read_until(Clock::now() + config_.body_timeout);
    if (!request.has_header("Transfer-Encoding"))
      exchange.body_end = stream.bytes_read() + request.get_header_value<uint64_t>("Content-Length");
  });
  answering_ = nullptr;
  if (!exchange.read_exactly() && !stopping_)
    close_after_draining(connection.socket);
  else if (answered && !client_closes && !last && !stopping_)
    doorway_->admit({connection.socket, stream.unread(), connection.served + 1});
  else
    close_socket(connection.socket);
}

}  // namespace dv::http

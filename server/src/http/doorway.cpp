/*
 * Holds connections on one thread until a whole request head has arrived, then passes each to the
 * ready_ callback, so a slow or idle client costs only a poll entry here. admit() and stop() work
 * from other threads: they change shared state under mutex_, then write to the wake_ eventfd to
 * end the poll. The thread in run() alone uses waiting_, where it reads what arrives and drops
 * connections past their deadline. Each socket there ends up handed on, refused or closed.
 */
#include "http/doorway.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>

namespace dv::http {
namespace {

using Clock = std::chrono::steady_clock;

// shutdown() ends the connection itself, where close() alone gives up only this descriptor.
void close_socket(int socket) {
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

}  // namespace

Doorway::Doorway(Limits limits, Ready ready) : limits_(limits), ready_(std::move(ready)) {
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_ < 0) throw std::runtime_error("cannot make the doorway's wake-up event");
  // Started last, because run() polls wake_ from its first pass.
  thread_ = std::thread([this] { run(); });
}

Doorway::~Doorway() {
  // Joins the thread before wake_ is closed, or run() could poll a descriptor that is gone.
  stop();
  ::close(wake_);
}

void Doorway::admit(Connection connection) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      admitted_.push_back(std::move(connection));
      // Marks the socket as the queue's; otherwise the test below would close a connection just
      // admitted.
      connection.socket = -1;
    }
  }
  if (connection.socket >= 0) close_socket(connection.socket);
  const std::uint64_t one = 1;
  // The result can be ignored: a write fails for a full counter only when the event is already
  // readable.
  [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
}

void Doorway::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
  // The test lets the destructor call stop() again after an explicit stop. It must not run on this
  // thread itself, for example from ready_, as a thread cannot join itself.
  if (thread_.joinable()) thread_.join();
}

void Doorway::take_admitted() {
  std::vector<Connection> arrived;
  {
    std::lock_guard lock(mutex_);
    // Empties the queue in one swap, so no callback or send happens while admit() waits for the
    // lock.
    arrived.swap(admitted_);
  }
  for (auto& connection : arrived) {
    // The deadline is set once and not moved by later bytes, so sending a head in drips gains no
    // time.
    Waiting waiting{std::move(connection), Clock::now() + limits_.head_timeout};
    // A kept-alive connection may already hold the next request whole.
    if (hand_on_if_whole(waiting)) continue;
    if (waiting_.size() >= limits_.max_connections) {
      refuse(waiting, "503 Service Unavailable");
      continue;
    }
    waiting_.push_back(std::move(waiting));
  }
}

void Doorway::run() {
  std::vector<pollfd> polled;
  while (!stopping_) {
    take_admitted();
    // Entry 0 is the wake-up event, so waiting_[i] is found at polled[i + 1].
    polled.assign(1, pollfd{wake_, POLLIN, 0});
    auto next_deadline = Clock::now() + limits_.head_timeout;
    for (const auto& waiting : waiting_) {
      polled.push_back(pollfd{waiting.connection.socket, POLLIN, 0});
      next_deadline = std::min(next_deadline, waiting.deadline);
    }
    // Rounded up: with 0.4 ms left, rounding down would poll for 0 ms and spin until the deadline.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_deadline - Clock::now());
    if (::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait.count(), 0))) < 0 &&
        errno != EINTR)
      break;
    if (polled[0].revents) {
      std::uint64_t count;
      // Resets the counter, without which each later poll would return at once.
      [[maybe_unused]] auto read = ::read(wake_, &count, sizeof count);
    }

    const auto now = Clock::now();
    std::vector<Waiting> still;
    still.reserve(waiting_.size());
    for (size_t i = 0; i < waiting_.size(); ++i) {
      auto& waiting = waiting_[i];
      // After false the socket has been handed on or closed, so the entry must not be kept.
      if (polled[i + 1].revents && !receive(waiting)) continue;
      if (now >= waiting.deadline) {
        // Idle between requests is a plain close; half a head gets the reason.
        if (waiting.connection.received.empty())
          close_socket(waiting.connection.socket);
        else
          refuse(waiting, "408 Request Timeout");
        continue;
      }
      still.push_back(std::move(waiting));
    }
    waiting_.swap(still);
  }
  for (const auto& waiting : waiting_) close_socket(waiting.connection.socket);
  waiting_.clear();
  std::lock_guard lock(mutex_);
  for (const auto& connection : admitted_) close_socket(connection.socket);
  admitted_.clear();
}

// Reads until the socket has no more, and returns true only while the head is still incomplete.
// The socket must be non-blocking, or recv() would hold up every other connection.
bool Doorway::receive(Waiting& waiting) {
  auto& received = waiting.connection.received;
  char chunk[4096];
  for (;;) {
    const auto n = ::recv(waiting.connection.socket, chunk, sizeof chunk, 0);
    if (n > 0) {
      received.append(chunk, static_cast<size_t>(n));
      if (hand_on_if_whole(waiting)) return false;
      // Tested after the hand-on, so body bytes arriving with a short head do not count against
      // the head's limit.
      if (received.size() > limits_.max_head_bytes) {
        refuse(waiting, "431 Request Header Fields Too Large");
        return false;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    close_socket(waiting.connection.socket);  // the client left
    return false;
  }
}

bool Doorway::hand_on_if_whole(Waiting& waiting) {
  const std::string_view received = waiting.connection.received;
  const auto end = received.find("\r\n\r\n");
  if (end == std::string_view::npos || end > limits_.max_head_bytes) return false;
  // Bytes past the head go along in `received`. The move ends the use of the view above.
  ready_(std::move(waiting.connection));
  return true;
}

// The client gets the reason, then the connection ends: nothing of it is read.
void Doorway::refuse(const Waiting& waiting, const char* status_line) {
  const std::string answer =
      std::string("HTTP/1.1 ") + status_line + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
  // MSG_NOSIGNAL keeps a client that has already left from raising SIGPIPE, which by default ends
  // the process.
  [[maybe_unused]] auto sent = ::send(waiting.connection.socket, answer.data(), answer.size(), MSG_NOSIGNAL);
  close_socket(waiting.connection.socket);
}

}  // namespace dv::http

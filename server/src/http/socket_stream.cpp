/*
 * Carries the bytes of one client connection between httplib and a non-blocking socket. Reads
 * drain the buffered bytes before touching the socket, and both directions try the system call
 * first and poll only when it would block. Reads share one deadline, set beforehand through
 * read_until, while each wait for writing gets a fresh timeout. The stopping flag ends either kind
 * of wait.
 */
#include "http/socket_stream.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dv::http {
namespace {

// The longest single poll, and so roughly the longest a stop goes unnoticed.
constexpr auto kStep = std::chrono::milliseconds(100);

// For any other address family ip becomes empty and port keeps its old value.
void address_of(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

}  // namespace

SocketStream::SocketStream(int socket, std::string buffered, std::chrono::milliseconds write_timeout,
                           const std::atomic<bool>& stopping)
    : socket_(socket), buffered_(std::move(buffered)), write_timeout_(write_timeout), stopping_(stopping) {}

bool SocketStream::wait(short events, Clock::time_point deadline) const {
  for (;;) {
    if (stopping_) return false;
    // The cast cuts towards zero, so a remainder under one millisecond counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{socket_, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min(left, kStep).count()));
    // An error or hang-up also counts as ready; the recv or send that follows reports it.
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool SocketStream::is_readable() const { return offset_ < buffered_.size() || wait(POLLIN, deadline_); }

bool SocketStream::is_writable() const { return wait(POLLOUT, Clock::now() + write_timeout_); }

ssize_t SocketStream::read(char* ptr, size_t size) {
  if (offset_ < buffered_.size()) {
    const auto n = std::min(size, buffered_.size() - offset_);
    std::memcpy(ptr, buffered_.data() + offset_, n);
    offset_ += n;
    bytes_read_ += n;
    return static_cast<ssize_t>(n);
  }
  for (;;) {
    const auto n = ::recv(socket_, ptr, size, 0);
    // Zero means the peer closed its side, and it is passed on as such, apart from the -1 of a
    // failure or timeout.
    if (n >= 0) {
      bytes_read_ += static_cast<std::size_t>(n);
      return n;
    }
    if (errno == EINTR) continue;
    // Without an earlier read_until the deadline is the moment of construction, and this wait
    // fails at once.
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait(POLLIN, deadline_)) return -1;
  }
}

ssize_t SocketStream::write(const char* ptr, size_t size) {
  size_t sent = 0;
  // All or nothing: a failure after part of the data went out returns -1, not the count sent.
  while (sent < size) {
    // MSG_NOSIGNAL makes a closed peer an ordinary error instead of a SIGPIPE, which by default
    // ends the process.
    const auto n = ::send(socket_, ptr + sent, size - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || !is_writable()) {
      return -1;
    }
  }
  return static_cast<ssize_t>(size);
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) address_of(address, ip, port);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) address_of(address, ip, port);
}

}  // namespace dv::http

#pragma once
// httplib's view of one client connection. It reads first the bytes the
// doorway already took off the socket, then the socket itself, and never
// waits past the deadline of the part of the request being read.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include <httplib.h>

namespace dv::http {

using Clock = std::chrono::steady_clock;

class SocketStream : public httplib::Stream {
 public:
  // The socket is non-blocking and stays owned by the caller.
  SocketStream(int socket, std::string buffered, std::chrono::milliseconds write_timeout,
               const std::atomic<bool>& stopping);

  void read_until(Clock::time_point deadline) { deadline_ = deadline; }
  std::size_t bytes_read() const { return bytes_read_; }
  // What was taken off the socket but not read yet: the next request's start.
  std::string unread() const { return buffered_.substr(offset_); }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return socket_; }

 private:
  // Waits for the socket to be ready for `events` until `deadline`, in short
  // steps so a stopping server is not kept waiting.
  bool wait(short events, Clock::time_point deadline) const;

  int socket_;
  std::string buffered_;
  std::size_t offset_ = 0;
  std::size_t bytes_read_ = 0;
  Clock::time_point deadline_ = Clock::now();
  std::chrono::milliseconds write_timeout_;
  const std::atomic<bool>& stopping_;
};

}  // namespace dv::http

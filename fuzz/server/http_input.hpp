#pragma once
// Feeds one request, held in memory, through the server's own httplib
// listener as a connection would: same settings, same per-request setup.
#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <httplib.h>

#include "http/config.hpp"
#include "http/listener.hpp"

namespace dv::fuzz {

class MemoryStream : public httplib::Stream {
 public:
  explicit MemoryStream(std::string request) : in_(std::move(request)) {}
  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    const auto n = std::min(size, in_.size() - offset_);
    std::memcpy(ptr, in_.data() + offset_, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = "127.0.0.1", port = 40000; }
  void get_local_ip_and_port(std::string& ip, int& port) const override { ip = "127.0.0.1", port = 8787; }
  int socket() const override { return -1; }

 private:
  std::string in_;
  std::size_t offset_ = 0;
};

class MemoryListener : public http::Listener {
 public:
  explicit MemoryListener(const http::Config& config) : http::Listener(config) {}
  // Answers `request` on a connection that closes after it.
  void answer(std::string request) {
    MemoryStream stream(std::move(request));
    bool closed = false;
    process_request(stream, true, closed, [](httplib::Request& r) { r.ranges.clear(); });
  }
};

}  // namespace dv::fuzz

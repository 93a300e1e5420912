#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dv::update {

struct HttpResult {
  bool answered = false;  // false: no answer (network, TLS, refused scheme)
  long status = 0;
  std::string error;  // why there was no answer
};

struct HttpRequest {
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  // Called once the final status and headers are in, with the announced
  // length when the server gave one; returning false ends the transfer.
  std::function<bool(long status, std::optional<std::uint64_t> length)> on_start;
  // Called for every received piece of the body.
  std::function<void(std::span<const std::uint8_t> piece)> on_body;
};

// HTTPS GET; any other scheme is refused without a request.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpResult get(const HttpRequest& request) = 0;
};

}  // namespace dv::update

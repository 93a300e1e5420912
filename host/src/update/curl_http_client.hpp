#pragma once
#include <string>

#include "update/http_client.hpp"

namespace dv::update {

// libcurl, HTTPS only (redirects included). `ca_file`, when not empty,
// replaces the system's trusted authorities (test builds).
class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(std::string ca_file = {});
  HttpResult get(const HttpRequest& request) override;

 private:
  std::string ca_file_;
};

}  // namespace dv::update

// A multipart/form-data upload body read by httplib's reader through
// read_body, under the upload cap, then sniffed part by part as the file
// routes do. The input is the body; the head is fixed with its boundary.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/file_type.hpp"
#include "http/error.hpp"
#include "http/request_body.hpp"
#include "http_input.hpp"

namespace {

dv::http::Config small_uploads() {
  dv::http::Config config;
  config.max_request_bytes = 64 * 1024;  // small, so inputs reach the cap too
  return config;
}

dv::fuzz::MemoryListener& server() {
  static const dv::http::Config config = small_uploads();
  static dv::fuzz::MemoryListener listener(config);
  static const bool routed = [] {
    listener.Post(
        ".*", [](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
          try {
            const auto body = dv::http::read_body(request, reader, config.max_request_bytes);
            std::size_t total = 0;
            for (const auto& [name, part] : body.parts) {
              if (name != part.name) std::abort();
              total += part.content.size();
              (void)dv::files::content_type_of(part.content);
            }
            if (total > config.max_request_bytes) std::abort();
            response.status = 201;
          } catch (const dv::http::Error& error) {
            response.status = error.status;
          }
        });
    return true;
  }();
  (void)routed;
  return listener;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  server().answer(
      "POST /api/v1/files HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: multipart/form-data; boundary=----dvBoundary7MA4YWxk\r\n"
      "Content-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body);
  return 0;
}

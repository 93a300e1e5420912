/*
 * Collects a request body into memory while counting its bytes against a cap. Headers are judged
 * first, so a compressed body or a declared length over the cap is refused before any reading; the
 * running count then covers chunked bodies, which declare no length.
 */
#include "http/request_body.hpp"

#include "http/error.hpp"

namespace dv::http {

Body read_body(const httplib::Request& request, const httplib::ContentReader& reader, std::size_t max_bytes) {
  Body body;
  const auto encoding = request.get_header_value("Content-Encoding");
  if (!encoding.empty() && encoding != "identity") throw Error(415, "UNSUPPORTED_ENCODING");
  const bool chunked = request.has_header("Transfer-Encoding");
  if (!chunked && !request.has_header("Content-Length")) return body;
  if (!chunked && request.get_header_value<uint64_t>("Content-Length") > max_bytes)
    throw Error(413, "PAYLOAD_TOO_LARGE");

  std::size_t total = 0;
  bool too_large = false;
  auto fits = [&](std::size_t size) {
    total += size;
    too_large = total > max_bytes;
    return !too_large;
  };
  bool read = false;
  if (request.is_multipart_form_data()) {
    httplib::MultipartFormDataMap::iterator part;
    read = reader(
        [&](const httplib::MultipartFormData& header) {
          // Repeated part names each keep their own entry; `part` marks the one that the following
          // content chunks belong to.
          part = body.parts.emplace(header.name, header);
          return true;
        },
        [&](const char* data, size_t size) {
          if (!fits(size)) return false;
          part->second.content.append(data, size);
          return true;
        });
  } else {
    read = reader([&](const char* data, size_t size) {
      if (!fits(size)) return false;
      body.text.append(data, size);
      return true;
    });
  }
  // Checked before `read`: stopping at the cap also makes the reader fail, which would otherwise
  // be answered with 400.
  if (too_large) throw Error(413, "PAYLOAD_TOO_LARGE");
  if (!read) throw Error(400, "BAD_REQUEST");
  return body;
}

}  // namespace dv::http

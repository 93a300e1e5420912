#pragma once
// A request's body, read through httplib's content reader and never held
// past a cap: a body that grows beyond it stops being read.
#include <cstddef>
#include <string>

#include <httplib.h>

namespace dv::http {

struct Body {
  std::string text;                     // any body but multipart/form-data
  httplib::MultipartFormDataMap parts;  // multipart/form-data, by part name
};

// The body of a request that has one (a Content-Length or a chunked
// Transfer-Encoding); without either, an empty one. Throws Error: 415
// UNSUPPORTED_ENCODING for a compressed body, which is never inflated; 413
// PAYLOAD_TOO_LARGE beyond max_bytes (multipart: the parts' contents
// together); 400 BAD_REQUEST when it cannot be read.
Body read_body(const httplib::Request& request, const httplib::ContentReader& reader, std::size_t max_bytes);

}  // namespace dv::http

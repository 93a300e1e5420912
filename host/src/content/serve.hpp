#pragma once
// Answers a request for a console path from the file table.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/file_table.hpp"

namespace dv::content {

struct Response {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
  std::vector<std::uint8_t> body;
};

struct ServeSettings {
  std::string policy;          // the configured policy, without script-src
  std::string console_origin;  // for Access-Control-Allow-Origin
};

// `request_path` is the URL's path, query and fragment allowed. A damaged
// table entry is answered with 500 and no body.
Response serve(const FileTable& table, const ServeSettings& settings, std::string_view request_path);

// The table key a request path resolves to (steps 1-3), or empty when even
// index.html is missing.
std::string resolve_key(const FileTable& table, std::string_view request_path);

std::string content_type(std::string_view key, std::span<const std::uint8_t> bytes);

// The configured policy with script-src 'self' and every script hash.
std::string policy_header(const std::string& policy, const FileTable& table);

}  // namespace dv::content

#include "content/serve.hpp"

#include <optional>

#include <brotli/decode.h>

namespace dv::content {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Malformed escapes are kept as written.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size()) {
      const int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

// One decode straight into a buffer of the size the table states; a stream
// that does not fill it exactly is damaged.
std::optional<std::vector<std::uint8_t>> decompress(const TableEntry& entry) {
  std::vector<std::uint8_t> out(entry.size);
  std::size_t decoded = out.size();
  if (BrotliDecoderDecompress(entry.brotli.size(), entry.brotli.data(), &decoded, out.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != out.size())
    return std::nullopt;
  return out;
}

// Step 1: without query and fragment, percent-decoded, one trailing "/" dropped.
std::string clean_path(std::string_view request_path) {
  auto path = percent_decode(request_path.substr(0, request_path.find_first_of("?#")));
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string resolve_key(const FileTable& table, std::string_view request_path) {
  const auto path = clean_path(request_path);
  std::string key = path.empty() ? "index.html" : path.substr(path.front() == '/' ? 1 : 0);
  for (const auto& candidate : {key, key + ".html", key + "/index.html", std::string("index.html")})
    if (table.find(candidate) != nullptr) return candidate;
  return {};
}

std::string policy_header(const std::string& policy, const FileTable& table) {
  std::string header = policy + "; script-src 'self'";
  for (const auto hash : table.script_hashes) header.append(" ").append(hash);
  return header;
}

Response serve(const FileTable& table, const ServeSettings& settings, std::string_view request_path) {
  Response response;
  response.headers.emplace_back("Access-Control-Allow-Origin", settings.console_origin);
  const auto key = resolve_key(table, request_path);
  if (key.empty()) {
    response.status = 404;
    response.content_type = "text/plain";
    return response;
  }
  auto body = decompress(*table.find(key));
  if (!body) {
    // Answered, not thrown: this runs inside the web view's C callbacks.
    response.status = 500;
    response.content_type = "text/plain";
    return response;
  }
  response.body = std::move(*body);
  response.content_type = content_type(clean_path(request_path), response.body);
  // The page keeps its policy also when its path's ending types it otherwise
  // (an unknown ".svg" path is answered with index.html, never sniffed).
  if (response.content_type == "text/html" || key.ends_with(".html"))
    response.headers.emplace_back("Content-Security-Policy", policy_header(settings.policy, table));
  return response;
}

}  // namespace dv::content

#pragma once
// Success answers: `data`, a paged `data` + `meta`, 204 without a body,
// or raw bytes (stored files).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace dv::http {

using Json = nlohmann::json;

struct Reply {
  int status = 200;
  Json body;  // null for no body
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> bytes;  // sent instead of body when set
  std::string content_type;          // of bytes
};

// Which rows a paged list asks for: `page` from 1, `per_page` up to a cap.
struct Paging {
  int page = 1;
  int per_page = 20;
  long long offset() const { return static_cast<long long>(page - 1) * per_page; }
};

inline Reply data(Json value, int status = 200) {
  Reply reply;
  reply.status = status;
  reply.body = Json{{"data", std::move(value)}};
  return reply;
}

// `extra` carries list-level members beside data and meta (e.g. `unread`).
inline Reply paged(Json rows, long long total, const Paging& paging, Json extra = Json::object()) {
  extra["data"] = std::move(rows);
  extra["meta"] = {{"total", total}, {"per_page", paging.per_page}, {"page", paging.page}};
  Reply reply;
  reply.body = std::move(extra);
  return reply;
}

inline Reply no_content() {
  Reply reply;
  reply.status = 204;
  return reply;
}

inline Reply bytes(std::string content, std::string content_type) {
  Reply reply;
  reply.bytes = std::move(content);
  reply.content_type = std::move(content_type);
  return reply;
}

}  // namespace dv::http

#include "http/server.hpp"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "auth/sessions.hpp"
#include "http/error.hpp"
#include "http/log.hpp"
#include "http/messages.hpp"
#include "http/request_body.hpp"
#include "platform/settings.hpp"
#include "platform/versions.hpp"

namespace dv::http {
namespace {

// A cross-origin page may send a header outside the browser's own safelist only if it is named
// here, so a new custom request header has to be added to this list.
constexpr const char* kAllowedHeaders =
    "Authorization, Content-Type, Accept-Language, X-Client, X-App-Version, Idempotency-Key";
constexpr const char* kAllowedMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
// The API is this origin ('self'); the host's own ipc: sources have no meaning here.
constexpr const char* kConsolePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
    "img-src 'self' data: blob: https:; connect-src 'self' https:; frame-ancestors 'none'";

void write_json(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  // With the replace handler, invalid UTF-8 in a string becomes U+FFFD; the default handler would
  // throw and turn the whole answer into a failure.
  response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

void write_error(httplib::Response& response, Lang lang, const Error& error) {
  for (const auto& [name, value] : error.headers) response.set_header(name, value);
  write_json(
      response, error.status,
      {{"error",
        {{"code", error.code}, {"message", message(error.code, lang, error.params)}, {"fields", error.fields}}}});
}

// Raw bytes win over JSON and bring their own content type. A null JSON body sends the status
// alone, while an empty object is not null and still goes out as {}.
void write_reply(httplib::Response& response, const Reply& reply) {
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  if (reply.bytes) {
    response.status = reply.status;
    response.set_content(*reply.bytes, reply.content_type);
  } else if (reply.body.is_null()) {
    response.status = reply.status;
  } else {
    write_json(response, reply.status, reply.body);
  }
}

// Codes of the failures that httplib answers before any handler runs.
const char* code_of_status(int status) {
  switch (status) {
    case 404: return "NOT_FOUND";
    case 405: return "METHOD_NOT_ALLOWED";
    case 413: return "PAYLOAD_TOO_LARGE";
    case 416: return "RANGE_NOT_SATISFIABLE";
    case 500: return "SERVER";
    // Statuses outside the table fall back by class: 414 gives BAD_REQUEST and 503 gives SERVER.
    default: return status < 500 ? "BAD_REQUEST" : "SERVER";
  }
}

// The order picks the answer: no caller is 401, then an inactive account and a wrong role are each
// 403 with their own code. An empty role list admits every role, and a route open to anyone never
// has its roles looked at.
void check_access(const Access& access, const std::optional<auth::Principal>& principal) {
  if (access.who == Access::Who::anyone) return;
  if (!principal) throw Error(401, "UNAUTHENTICATED");
  if (access.who == Access::Who::active && !auth::is_active(principal->user)) throw Error(403, "ACCOUNT_INACTIVE");
  if (!access.roles.empty() &&
      std::find(access.roles.begin(), access.roles.end(), principal->user.role) == access.roles.end())
    throw Error(403, "FORBIDDEN");
}

// The token of "Bearer <token>"; the scheme's case does not matter.
std::string bearer_token(const std::string& authorization) {
  constexpr std::string_view scheme = "bearer ";
  // A header too short to hold a token gives an empty string, which dispatch treats as no caller.
  // The test also keeps the loop below inside the string.
  if (authorization.size() <= scheme.size()) return {};
  // Setting bit 0x20 lowers an ASCII letter: 'B' is 0x42 and becomes 0x62, 'b'. The space already
  // has that bit and stays as it is.
  for (size_t i = 0; i < scheme.size(); ++i)
    if ((authorization[i] | 0x20) != scheme[i]) return {};
  return authorization.substr(scheme.size());
}

// The user and session of the request's access token, when it has a live one.
std::optional<auth::Principal> caller(db::Connection& db, const httplib::Request& request) {
  const auto token = bearer_token(request.get_header_value("Authorization"));
  if (token.empty()) return std::nullopt;
  return auth::authenticate(db, token);
}

// The cores this process may run on (taskset, cgroups' cpusets).
std::size_t usable_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::max(std::thread::hardware_concurrency(), 1u);
  return static_cast<std::size_t>(CPU_COUNT(&set));
}

std::string join(std::vector<std::string> methods) {
  // Sorting comes first because unique drops only neighbouring duplicates: PUT, GET, GET becomes
  // "GET, PUT".
  std::sort(methods.begin(), methods.end());
  methods.erase(std::unique(methods.begin(), methods.end()), methods.end());
  std::string text;
  for (const auto& method : methods) text += (text.empty() ? "" : ", ") + method;
  return text;
}

}  // namespace

Server::Server(Config config, db::Database& database)
    : config_(std::move(config)),
      database_(database),
      keys_(config_.data_dir),
      admission_({config_.worker_threads, config_.reserved_workers, config_.route_share,
                  config_.slow_slots.value_or(std::max(usable_cores(), std::size_t{2}) - 1), config_.slow_request}),
      http_(config_) {
  register_all_routes(router_);
  // Small answers on kept-alive connections would otherwise wait for the peer's delayed ACK.
  http_.set_tcp_nodelay(true);

  http_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    dispatch(request, response, nullptr);
  });
  // Bodies are read by the handler, once the route and the caller are known.
  auto with_body = [this](const httplib::Request& request, httplib::Response& response,
                          const httplib::ContentReader& reader) { dispatch(request, response, &reader); };
  http_.Post(".*", with_body);
  http_.Put(".*", with_body);
  http_.Patch(".*", with_body);
  http_.Delete(".*", with_body);
  http_.Options(".*", [this](const httplib::Request& request, httplib::Response& response) {
    answer_preflight(request, response);
  });

  // Failures httplib answers itself (oversized body, bad request line) get the envelope too.
  http_.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request& request, httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        write_error(response, lang_from_header(request.get_header_value("Accept-Language")),
                    Error(response.status, code_of_status(response.status)));
        return httplib::Server::HandlerResponse::Handled;
      }));
  // The exception stays in the log; the client learns only that it failed.
  http_.set_exception_handler(
      [](const httplib::Request& request, httplib::Response& response, std::exception_ptr exception) {
        std::string what = "unknown exception";
        try {
          std::rethrow_exception(exception);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        log::error(request.method + " " + request.path + ": " + what);
        write_error(response, lang_from_header(request.get_header_value("Accept-Language")), Error(500, "SERVER"));
      });
  // One line per request; the path only, since query strings may carry signatures.
  http_.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    log::info(request.method + " " + request.path + " " + std::to_string(response.status));
  });
  http_.before_answer(
      [this](const httplib::Request& request, httplib::Response& response) { add_cors_headers(request, response); });

  if (config_.console_dir && !http_.set_mount_point("/", config_.console_dir->string()))
    throw std::runtime_error("console directory not found: " + config_.console_dir->string());
  // The console's page runs under the policy the Staff Host gives it, read for
  // this origin: a browser refuses what the host would refuse.
  http_.set_file_request_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.get_header_value("Content-Type").starts_with("text/html"))
      response.set_header("Content-Security-Policy", kConsolePolicy);
  });
}

int Server::bind(const std::string& host, int port) { return http_.bind(host, port); }
void Server::run() { http_.run(); }
void Server::wait_until_ready() const {
  while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
void Server::stop() { http_.stop(); }

void Server::dispatch(const httplib::Request& request, httplib::Response& response,
                      const httplib::ContentReader* reader) {
  const Lang lang = lang_from_header(request.get_header_value("Accept-Language"));
  try {
    std::string_view path = request.path;
    const std::string_view prefix = api_prefix;
    if (!path.starts_with(prefix) || (path.size() > prefix.size() && path[prefix.size()] != '/'))
      throw Error(404, "NOT_FOUND");
    path.remove_prefix(prefix.size());
    if (starting_) throw unavailable("STARTING");

    auto match = router_.match(request.method, path);
    if (!match.route) {
      if (match.allowed.empty()) throw Error(404, "NOT_FOUND");
      response.set_header("Allow", join(match.allowed));
      throw Error(405, "METHOD_NOT_ALLOWED");
    }

    auto ticket = admission_.enter(match.route);
    if (!ticket) throw unavailable("SERVER_BUSY");
    auto db = database_.connect();
    if (!match.route->any_app_version) check_app_version(request, *db);
    const Access& access = match.route->access;
    std::optional<auth::Principal> principal = caller(*db, request);
    check_access(access, principal);
    // The body may take long to come: whatever the request writes is judged
    // on the caller as they are when it writes, so a suspension or sign-out
    // in the meantime stops it as it would a fresh request.
    db->on_begin([&db, &request, &access] { check_access(access, caller(*db, request)); });

    // A body that is not an upload is JSON, and held only up to the JSON cap.
    const auto cap = request.is_multipart_form_data() ? config_.max_request_bytes : config_.max_json_bytes;
    const Body body = reader ? read_body(request, *reader, cap) : Body{};
    ticket->begin_work();
    Context context(request, body, *db, config_, keys_, lang, std::move(match.params), std::move(principal));
    write_reply(response, match.route->handler(context));
  } catch (const Error& error) {
    write_error(response, lang, error);
  }
}

// The oldest version a kind of client may use is the setting "min_" + its
// kind; a client that names no kind is the Windows console.
void Server::check_app_version(const httplib::Request& request, db::Connection& db) const {
  const auto version = request.get_header_value("X-App-Version");
  // The gate refuses only when it can compare. No version header, another client name, or a
  // setting that is absent or not a string lets the request through.
  if (version.empty()) return;
  auto client = request.get_header_value("X-Client");
  if (client.empty()) client = "windows";
  if (client != "windows" && client != "android" && client != "ios") return;
  auto oldest = platform::setting(db, "min_" + client);
  if (oldest && oldest->is_string() && platform::compare_versions(version, oldest->get<std::string>()) < 0)
    throw Error(426, "UPGRADE_REQUIRED");
}

// Compares the whole origin as text, so the same host under another scheme or port is a different
// origin. A request without an Origin header is not allowed.
bool Server::allowed_origin(const std::string& origin) const {
  return !origin.empty() &&
         std::find(config_.cors_origins.begin(), config_.cors_origins.end(), origin) != config_.cors_origins.end();
}

void Server::add_cors_headers(const httplib::Request& request, httplib::Response& response) const {
  const auto origin = request.get_header_value("Origin");
  // Set for refused origins too, since the answer depends on Origin either way and a cache must
  // not give one origin's copy to another.
  response.set_header("Vary", "Origin");
  if (!allowed_origin(origin)) return;
  // Browsers reject "*" when credentials are allowed, so the origin itself is sent back.
  response.set_header("Access-Control-Allow-Origin", origin);
  response.set_header("Access-Control-Allow-Credentials", "true");
}

// An origin that is not allowed still gets 204, but without permissions, and the browser then
// blocks the real request. Access-Control-Allow-Origin is added later by add_cors_headers.
void Server::answer_preflight(const httplib::Request& request, httplib::Response& response) const {
  response.status = 204;
  if (!allowed_origin(request.get_header_value("Origin"))) return;
  response.set_header("Access-Control-Allow-Methods", kAllowedMethods);
  response.set_header("Access-Control-Allow-Headers", kAllowedHeaders);
  response.set_header("Access-Control-Max-Age", "600");
}

}  // namespace dv::http

/*
 * Performs a blocking HTTPS GET with libcurl and passes the body on piece by piece instead of
 * collecting it. A Transfer on the stack of get() links the request to libcurl's write callback:
 * the first piece triggers on_start, whose verdict decides whether body pieces flow or the
 * transfer stops. A refusal by the caller still counts as an answer, unlike a network or TLS
 * failure.
 */
#include "update/curl_http_client.hpp"

#include <memory>
#include <mutex>

#include <curl/curl.h>

namespace dv::update {

namespace {

struct Transfer {
  CURL* curl;
  const HttpRequest& request;
  bool started = false;
  bool refused = false;

  // The final response's status and length are known once its body begins.
  bool start() {
    // Later pieces get the first verdict again, so on_start runs at most once per request.
    if (started) return !refused;
    started = true;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    // libcurl reports -1 for an unknown length, which becomes nullopt; an announced 0 stays 0.
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const auto announced = length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt;
    refused = request.on_start && !request.on_start(status, announced);
    return !refused;
  }
};

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // Taking fewer bytes than offered makes libcurl stop with CURLE_WRITE_ERROR, which get()
  // recognises through `refused`.
  if (!transfer.start()) return 0;
  if (transfer.request.on_body) transfer.request.on_body({reinterpret_cast<const std::uint8_t*>(data), size * count});
  return size * count;
}

}  // namespace

CurlHttpClient::CurlHttpClient(std::string ca_file) : ca_file_(std::move(ca_file)) {
  // Global set-up happens once per process, however many clients are made and on whichever
  // threads.
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResult CurlHttpClient::get(const HttpRequest& request) {
  if (!request.url.starts_with("https://")) return {false, 0, "only https addresses are fetched"};
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return {false, 0, "the HTTP client could not start"};
  curl_slist* headers = nullptr;
  for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
  // libcurl does not copy the list, so it must live until the transfer has ended.
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_guard(headers, &curl_slist_free_all);

  Transfer transfer{curl.get(), request};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // A stalled transfer would otherwise hold a worker for ever.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Gives up after 60 seconds below 1 byte per second; a slow download that keeps moving has no
  // time limit.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  if (!ca_file_.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca_file_.c_str());

  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (code == CURLE_OK) transfer.start();  // an empty body still starts
  // An HTTP error such as 404 also ends up as answered, with its status, since libcurl is not told
  // to fail on it.
  if (code != CURLE_OK && !(transfer.refused && code == CURLE_WRITE_ERROR))
    return {false, status, curl_easy_strerror(code)};
  return {true, status, {}};
}

}  // namespace dv::update

/*
 * Runs the real server inside the test process and gives tests the means to drive it and look
 * behind it. SetUp fills a new data directory and starts the server on its own thread; TearDown
 * takes all of it apart again. Requests pass through raw, which turns any reply into an Answer,
 * while the database helpers use a second connection to the same file and so see what requests
 * stored. The free functions check answers against a permission table or dig tokens out of mails,
 * and Socket writes raw bytes.
 */
#include "harness.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "auth/passwords.hpp"
#include "auth/secrets.hpp"
#include "db/migrations.hpp"
#include "rentals/interval.hpp"
#include "seed/seed.hpp"

namespace dv::test {

std::string Answer::header(const std::string& name) const {
  auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

// Gives "" for a success or a body that is not an object, so callers can compare codes without
// checking the body first.
std::string Answer::error_code() const {
  return body.is_object() && body.contains("error") ? body["error"].value("code", std::string()) : std::string();
}

void ApiTest::SetUp() {
  auth::init_crypto();
  auth::set_hash_cost(auth::HashCost::minimal);
  setenv("DUNVELO_DEMO_PASSWORD", demo_password, 1);

  // A writable array, because mkdtemp replaces the X's in place with the name it created.
  char pattern[] = "/tmp/dunvelo-api-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  data_dir_ = pattern;
  database_ = db::open(data_dir_);
  test_db_ = std::make_unique<db::Connection>(database_->file());
  std::ostringstream seed_output;
  seed::run(*database_->connect(), {data_dir_, seed_output});
  std::smatch key;
  const auto printed = seed_output.str();
  if (std::regex_search(printed, key, std::regex("two-step key: ([A-Z2-7]+)"))) admin2fa_key_ = key[1];

  http::Config config;
  config.data_dir = data_dir_;
  configure(config);
  // Read after configure, so that a test clock set there is also the one date_in and year_ahead
  // count from.
  clock_ = config.clock;
  server_ = std::make_unique<http::Server>(config, *database_);
  // Port 0 lets the system pick a free port; bind returns the one it got.
  port_ = server_->bind("127.0.0.1", 0);
  thread_ = std::thread([this] { server_->run(); });
  server_->wait_until_ready();  // so that TearDown's stop() is never lost
}

std::string ApiTest::date_in(int days) const {
  return rentals::date_text(rentals::khartoum_day(clock_->now()) + std::chrono::days(days));
}

// If the business year is 2026, 28 gives 2027 and 29 gives 2028. Pass only 28 or 29, as the loop
// ends on no other number.
int ApiTest::year_ahead(int february_days) const {
  auto year = std::chrono::year_month_day(rentals::khartoum_day(clock_->now())).year() + std::chrono::years(1);
  while ((year.is_leap() ? 29 : 28) != february_days) ++year;
  return static_cast<int>(year);
}

// Also runs when an assertion in SetUp failed, hence the checks. The server must stop before the
// join can return, and it goes before the database it refers to.
void ApiTest::TearDown() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  test_db_.reset();
  database_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(data_dir_, ignored);
}

Answer ApiTest::raw(const std::string& method, const std::string& path, const std::string& body,
                    const std::string& content_type, const httplib::Headers& headers) {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(30);
  httplib::Request request;
  request.method = method;
  // "/me" becomes "/api/v1/me", while "//me" becomes "/me".
  request.path = path.starts_with("//") ? path.substr(1) : std::string(http::api_prefix) + path;
  request.headers = headers;
  if (!content_type.empty()) request.set_header("Content-Type", content_type);
  request.body = body;
  auto result = client.send(request);
  if (!result) {
    ADD_FAILURE() << method << " " << path << ": no answer (" << httplib::to_string(result.error()) << ")";
    return {};
  }
  // Parsing with exceptions off marks an empty or non-JSON body as discarded; the next line turns
  // that into null.
  Answer answer{result->status, Json::parse(result->body, nullptr, false), result->headers};
  if (answer.body.is_discarded()) answer.body = nullptr;
  return answer;
}

Answer ApiTest::call(const std::string& method, const std::string& path, const std::optional<Json>& body,
                     const httplib::Headers& headers) {
  return raw(method, path, body ? body->dump() : std::string(), body ? "application/json" : "", headers);
}

// A refused sign-in is recorded but the test runs on, since ASSERT macros cannot be used in a
// function that returns a value. The result is then null.
Json ApiTest::sign_in(const std::string& email, const std::string& password) {
  auto answer = call("POST", "/auth/login", Json{{"email", email}, {"password", password}});
  EXPECT_EQ(answer.status, 200) << email << ": " << answer.body.dump();
  return answer.body["data"];
}

httplib::Headers ApiTest::bearer(const Json& login_result) {
  return bearer(login_result.value("access_token", std::string()));
}

httplib::Headers ApiTest::bearer(const std::string& access_token) {
  return {{"Authorization", "Bearer " + access_token}};
}

std::string ApiTest::last_mail_body(const std::string& to) {
  auto row = db()->query("SELECT body FROM outbox WHERE to_email = ? ORDER BY id DESC LIMIT 1", to);
  return row.step() ? row.text(0) : std::string();
}

int ApiTest::mail_count(const std::string& to) {
  auto row = db()->query("SELECT count(*) FROM outbox WHERE to_email = ?", to);
  row.step();
  return static_cast<int>(row.integer(0));
}

// json(changes) nests the stored text as JSON; without it the changes would come back as one
// quoted string.
Json ApiTest::last_audit(const std::string& subject_id) {
  auto row = db()->query(
      "SELECT json_object('actor_id', actor_id, 'action', action, 'subject_type', subject_type, 'changes', "
      "json(changes)) FROM audit_log WHERE subject_id = ? ORDER BY id DESC LIMIT 1",
      subject_id);
  return row.step() ? Json::parse(row.text(0)) : Json(nullptr);
}

// The cost is lowered again right after this one hash, so passwords hashed later stay cheap.
void ApiTest::use_costly_hash(const std::string& email) {
  auth::set_hash_cost(auth::HashCost::interactive);
  const auto hash = auth::hash_password(demo_password);
  auth::set_hash_cost(auth::HashCost::minimal);
  db()->run("UPDATE users SET password_hash = ? WHERE email = ?", hash, email);
}

// With y the expected code is empty, so an answer carrying an error code fails even if its status
// fits.
void expect_as_table_says(const Answer& answer, char letter, const std::string& state_code, const std::string& what,
                          int allowed_status) {
  int status = allowed_status;
  std::string code;
  switch (letter) {
    case 'y': break;
    case 'F':
      status = 403;
      code = "FORBIDDEN";
      break;
    case 'S':
      status = 409;
      code = state_code;
      break;
    case 'N':
      status = 404;
      code = "NOT_FOUND";
      break;
    default: ADD_FAILURE() << what << ": the table has no letter " << letter;
  }
  EXPECT_EQ(answer.status, status) << what << ": " << answer.body.dump();
  EXPECT_EQ(answer.error_code(), code) << what;
}

// `column` indexes by_status: with "yFS" the action is allowed in column 0 and left out in 1 and
// 2.
std::vector<std::string> allowed_actions(std::span<const ActionRow> table, const std::string& who, int column) {
  std::vector<std::string> allowed;
  for (const ActionRow& row : table)
    if (row.who == who && std::string_view(row.action) != "view" && row.by_status[column] == 'y')
      allowed.emplace_back(row.action);
  std::sort(allowed.begin(), allowed.end());
  return allowed;
}

std::vector<std::string> offered_actions(const Answer& detail) {
  std::vector<std::string> offered = detail.body["data"]["actions"];
  std::sort(offered.begin(), offered.end());
  return offered;
}

// From ".../#/en/verify-email#a-1_b" this gives "a-1_b"; the first group is only the language.
// Gives "" when no link is found.
std::string link_token(const std::string& mail_body) {
  std::smatch link;
  if (!std::regex_search(mail_body, link, std::regex(R"(\S+/#/(ar|en)/[a-z-]+#([A-Za-z0-9_-]+))"))) return {};
  return link[2];
}

Socket::Socket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

Socket::~Socket() { ::close(fd_); }

// MSG_NOSIGNAL makes writing to a connection the server closed return false here instead of
// killing the test process with SIGPIPE. A partial write is false too.
bool Socket::send(std::string_view bytes) {
  return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string Socket::status_line(std::chrono::milliseconds wait) {
  const auto line = receive_until("\r\n", wait);
  return line.substr(0, line.find("\r\n"));
}

std::string Socket::head(std::chrono::milliseconds wait) { return receive_until("\r\n\r\n", wait); }

// `wait` limits each single read, not the whole, so a trickling answer may take longer; zero would
// mean no limit. 2500 ms becomes 2 s and 500000 µs. Reading byte by byte takes nothing beyond
// `end`.
std::string Socket::receive_until(std::string_view end, std::chrono::milliseconds wait) {
  timeval timeout{static_cast<time_t>(wait.count() / 1000), static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string received;
  char byte;
  while (!received.ends_with(end) && ::recv(fd_, &byte, 1, 0) == 1) received += byte;
  return received;
}

void Socket::shrink_send_buffer() {
  const int bytes = 4096;
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

}  // namespace dv::test

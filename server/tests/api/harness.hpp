#pragma once
// API test harness: a fixture that starts the real server in-process on a
// random loopback port, with a fresh data directory and the demo seed, and
// a small JSON client with sign-in helpers.
//
//   TEST_F(ApiTest, lists_my_things) {
//     auto admin = sign_in("admin@dunvelo.test");           // login result
//     auto answer = call("GET", "/things", {}, bearer(admin));
//     EXPECT_EQ(answer.status, 200);
//     EXPECT_EQ(answer.body["data"][0]["id"], ...);
//   }
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "db/database.hpp"
#include "http/config.hpp"
#include "http/server.hpp"

namespace dv::test {

using Json = nlohmann::json;

struct Answer {
  int status = 0;
  Json body;  // null when the answer has no body or it is not JSON
  httplib::Headers headers;
  std::string header(const std::string& name) const;
  std::string error_code() const;
};

inline constexpr const char* demo_password = "Demo-password-2026";

class ApiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Changes before SetUp() starts the server.
  virtual void configure(http::Config&) {}

  // path is under /api/v1 unless it begins with "//" (then taken from the root).
  Answer call(const std::string& method, const std::string& path, const std::optional<Json>& body = std::nullopt,
              const httplib::Headers& headers = {});
  Answer raw(const std::string& method, const std::string& path, const std::string& body,
             const std::string& content_type, const httplib::Headers& headers = {});

  // POST /auth/login; the answer's data (access_token, refresh_token, user).
  Json sign_in(const std::string& email, const std::string& password = demo_password);
  static httplib::Headers bearer(const Json& login_result);
  static httplib::Headers bearer(const std::string& access_token);

  // The test's own connection to the server's database, never shared with
  // the server's threads. A statement still open keeps its read snapshot:
  // let it go out of scope before reading what later requests wrote.
  db::Connection* db() { return test_db_.get(); }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  const std::string& admin2fa_key() const { return admin2fa_key_; }
  int port() const { return port_; }
  http::Server& server() { return *server_; }
  // The newest mail to an address, or "" when none.
  std::string last_mail_body(const std::string& to);
  int mail_count(const std::string& to);
  // The newest audit entry about a subject as {"actor_id", "action",
  // "subject_type", "changes"} (changes null when it has none); null when
  // there is none.
  Json last_audit(const std::string& subject_id);
  // Gives the account the demo password under the server's real hashing
  // cost, so that checking it takes long enough for requests to overlap.
  void use_costly_hash(const std::string& email);

  // Dates for requests, counted from the business clock the server reads now
  // (the real clock, or a test clock as moved): the Khartoum date `days` after
  // today, "YYYY-MM-DD".
  std::string date_in(int days) const;
  // The first year after the business clock's with a February of
  // `february_days` (28 or 29): its contracts have the same length on any day
  // the test runs.
  int year_ahead(int february_days) const;

 private:
  std::filesystem::path data_dir_;
  std::unique_ptr<db::Database> database_;
  std::unique_ptr<db::Connection> test_db_;
  std::unique_ptr<http::Server> server_;
  std::shared_ptr<const platform::Clock> clock_;
  std::thread thread_;
  int port_ = 0;
  std::string admin2fa_key_;
};

// A client socket that writes exactly what the test says.
class Socket {
 public:
  explicit Socket(int port);
  ~Socket();
  Socket(const Socket&) = delete;

  bool send(std::string_view bytes);
  // The answer's status line, or "" when none came within `wait`.
  std::string status_line(std::chrono::milliseconds wait);
  // The answer's status line and headers, up to the blank line.
  std::string head(std::chrono::milliseconds wait);
  // Keeps what is written but not yet read by the server small, so that a
  // large send returns only once the server is reading.
  void shrink_send_buffer();

 private:
  std::string receive_until(std::string_view end, std::chrono::milliseconds wait);
  int fd_;
};

// A table of what each kind of user may do to a record in each status: one
// letter per status column, y allowed, F 403 FORBIDDEN, S 409 with the
// area's state code, N 404 NOT_FOUND.
struct ActionRow {
  const char* who;
  const char* action;
  const char* by_status;
};

// One step of a walk through a record's staff actions: what is done, and
// the audit entry it must leave.
struct AuditedStep {
  const char* what;
  std::function<Answer()> act;
  const char* action;
  Json changes;
};

// Checks an answer against its letter in the table; y answers `allowed_status`.
void expect_as_table_says(const Answer& answer, char letter, const std::string& state_code, const std::string& what,
                          int allowed_status = 200);

// The actions the table lets `who` take in a status column, "view" aside,
// sorted: what the record's detail should offer them.
std::vector<std::string> allowed_actions(std::span<const ActionRow> table, const std::string& who, int column);

// The actions a record's detail answer offers, sorted.
std::vector<std::string> offered_actions(const Answer& detail);

// The token after the last "#" of the first link in a mail body.
std::string link_token(const std::string& mail_body);

}  // namespace dv::test

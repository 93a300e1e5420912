// The server under load and at start: requests of one route that hold the
// workers leave room for the others, and nothing is served while starting.
#include <memory>
#include <vector>

#include "harness.hpp"

namespace dv::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* login_head =
    "POST /api/v1/auth/login HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\nContent-Length: ";

class BusyServer : public ApiTest {
 protected:
  void configure(http::Config& config) override {
    config.worker_threads = 4;
    config.reserved_workers = 1;
    config.route_share = 2;
    // Every route measured is slow, and no slow request waits for a slot.
    config.slow_request = std::chrono::milliseconds(0);
    config.slow_slots = 4;
  }
};

TEST_F(BusyServer, a_route_holding_the_workers_is_refused_the_last_while_others_are_answered) {
  EXPECT_EQ(call("POST", "/auth/login", Json{{"email", "nobody@dunvelo.test"}, {"password", "x"}}).status, 422);
  // Three sign-ins whose bodies lack their last byte hold three of the four
  // workers: the body is padded past what the sockets hold, so once it is
  // sent the server is reading it.
  const std::string body = R"({"email":"nobody@dunvelo.test","password":"x"})" + std::string(900 * 1024, ' ');
  std::vector<std::unique_ptr<Socket>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<Socket>(port()));
    held.back()->shrink_send_buffer();
    ASSERT_TRUE(
        held.back()->send(login_head + std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, body.size() - 1)));
  }

  Socket another(port());
  ASSERT_TRUE(another.send(std::string(login_head) + "2\r\n\r\n"));
  const auto refused = another.head(10s);
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 503 ")) << refused;
  EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos) << refused;

  EXPECT_EQ(call("GET", "/app-version").status, 200);

  for (auto& socket : held) {
    ASSERT_TRUE(socket->send(body.substr(body.size() - 1)));
    EXPECT_NE(socket->status_line(10s), "");
  }
}

TEST_F(ApiTest, while_starting_every_api_request_is_answered_503_until_started) {
  server().set_starting(true);
  for (const auto& [method, path] : {std::pair{"GET", "/app-version"}, {"POST", "/auth/login"}}) {
    const auto answer = call(method, path, Json{{"email", "admin@dunvelo.test"}, {"password", demo_password}});
    EXPECT_EQ(answer.status, 503) << method << " " << path;
    EXPECT_EQ(answer.error_code(), "STARTING");
    EXPECT_EQ(answer.header("Retry-After"), "1");
  }
  server().set_starting(false);
  EXPECT_EQ(call("GET", "/app-version").status, 200);
}

}  // namespace
}  // namespace dv::test

// Clients that try to wear the server out: bodies that inflate or never
// end, heads that trickle, ranges, a second server on the same address;
// and hostile values, which must be taken literally.
#include "harness.hpp"

#include "db/migrations.hpp"

#include <chrono>
#include <vector>

namespace dv::test {
namespace {

using namespace std::chrono_literals;

std::string chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

class HostileClients : public ApiTest {};

TEST_F(HostileClients, CompressedBodiesAreRefusedNotInflated) {
  httplib::Client client("127.0.0.1", port());
  client.set_compress(true);  // gzip request bodies
  const auto answer = client.Post("/api/v1/auth/logout", {{"Accept-Language", "en"}}, "{}", "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 415);
  EXPECT_NE(answer->body.find("UNSUPPORTED_ENCODING"), std::string::npos) << answer->body;
  EXPECT_EQ(call("POST", "/auth/logout", Json::object()).status, 204) << "the same body uncompressed";
}

class SmallBodyLimit : public ApiTest {
  void configure(http::Config& config) override { config.max_json_bytes = 64 * 1024; }
};

// A chunked body gives no length up front: its reading must stop at the cap,
// not at the end the client chooses (here: none).
TEST_F(SmallBodyLimit, AChunkedBodyStopsBeingReadAtTheCap) {
  Socket endless(port());
  endless.send(
      "POST /api/v1/auth/logout HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n"
      "Transfer-Encoding: chunked\r\n\r\n");
  for (int i = 0; i < 32 && endless.send(chunk(std::string(8 * 1024, ' '))); ++i) {
  }
  EXPECT_EQ(endless.status_line(3s), "HTTP/1.1 413 Payload Too Large");

  Socket whole(port());
  whole.send(
      "POST /api/v1/auth/logout HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n"
      "Transfer-Encoding: chunked\r\n\r\n" +
      chunk("{\"refresh_token\":") + chunk("\"\"}") + "0\r\n\r\n");
  EXPECT_EQ(whole.status_line(3s), "HTTP/1.1 204 No Content") << "a chunked body under the cap is read";
}

// Without Content-Length or chunks a request has no body; waiting for one
// would hold the client until a timeout.
TEST_F(HostileClients, ARequestWithoutLengthHasNoBody) {
  Socket socket(port());
  socket.send("POST /api/v1/auth/logout HTTP/1.1\r\nHost: t\r\n\r\n");
  EXPECT_EQ(socket.status_line(2s), "HTTP/1.1 204 No Content");
}

// A refused request whose body was never read ends its connection; the
// answer says so, or the client would send its next request on it and lose it.
TEST_F(HostileClients, AnswersBeforeTheBodyIsReadSayTheConnectionCloses) {
  const auto admin = sign_in("admin@dunvelo.test")["access_token"].get<std::string>();
  const std::string body = R"({"name":"x"})";
  struct Case {
    const char* why;
    std::string head;
    bool closes;
  };
  const Case cases[] = {
      {"unauthenticated", "POST /api/v1/users HTTP/1.1\r\nHost: t\r\n", true},
      {"unknown path", "POST /api/v1/nowhere HTTP/1.1\r\nHost: t\r\n", true},
      {"method not allowed", "PATCH /api/v1/app-version HTTP/1.1\r\nHost: t\r\n", true},
      {"body read to its end", "POST /api/v1/users HTTP/1.1\r\nHost: t\r\nAuthorization: Bearer " + admin + "\r\n",
       false},
  };
  for (const auto& c : cases) {
    Socket socket(port());
    socket.send(c.head + "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n\r\n" + body);
    const auto head = socket.head(3s);
    ASSERT_FALSE(head.empty()) << c.why;
    EXPECT_EQ(head.find("Connection: close") != std::string::npos, c.closes) << c.why << "\n" << head;
    EXPECT_EQ(head.find("Keep-Alive") == std::string::npos, c.closes) << c.why << "\n" << head;
  }
}

// Clients that stall inside their request head hold no worker: everyone
// else is still answered at once.
TEST_F(HostileClients, StalledHeadsDoNotStopTheServerAnswering) {
  std::vector<std::unique_ptr<Socket>> stalled;
  for (int i = 0; i < 32; ++i) {
    stalled.push_back(std::make_unique<Socket>(port()));
    stalled.back()->send("GET /api/v1/app-version HTTP/1.1\r\nHost: t\r\nAccept-Lang");
  }
  for (int i = 0; i < 3; ++i) {
    httplib::Client client("127.0.0.1", port());
    client.set_read_timeout(2, 0);  // a deadline, not a speed: a held server gives nothing in time
    const auto answer = client.Get("/api/v1/app-version");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
  }
}

class ShortHeadTimeout : public ApiTest {
  void configure(http::Config& config) override { config.head_timeout = 1s; }
};

// The head has a deadline as a whole, which bytes that keep trickling in do
// not push back.
TEST_F(ShortHeadTimeout, ATricklingHeadIsCutAtItsDeadline) {
  Socket trickle(port());
  const std::string head = "GET /api/v1/app-version HTTP/1.1\r\nHost: t\r\nAccept-Language: en\r\n\r\n";
  const auto started = std::chrono::steady_clock::now();
  for (size_t i = 0; i < head.size() && trickle.send(head.substr(i, 1)); ++i) {
    if (std::chrono::steady_clock::now() - started > 3s) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(trickle.status_line(1s), "HTTP/1.1 408 Request Timeout");
  EXPECT_EQ(call("GET", "/app-version").status, 200);
}

// httplib would cut any answer into every range asked for; only stored
// files answer ranges (see the files tests).
TEST_F(HostileClients, RangesDoNotCutApiAnswers) {
  const auto answer = call("GET", "/app-version", std::nullopt, {{"Range", "bytes=0-5,0-5,0-5"}});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body["data"]["windows"], "0.0.0");
}

TEST_F(HostileClients, ASecondServerOnTheSameAddressFailsToStart) {
  auto database = db::open(data_dir() / "second");
  http::Config config;
  config.data_dir = data_dir() / "second";
  http::Server second(config, *database);
  try {
    second.bind("127.0.0.1", port());
    ADD_FAILURE() << "a second server bound beside the first";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("in use"), std::string::npos) << error.what();
  }
}

// The last run's connections still wait out TIME_WAIT when a restart binds.
TEST_F(HostileClients, ARestartBindsTheAddressAtOnce) {
  auto database = db::open(data_dir() / "restart");
  http::Config config;
  config.data_dir = data_dir() / "restart";
  int address = 0;
  {
    http::Server first(config, *database);
    address = first.bind("127.0.0.1", 0);
    std::thread serving([&] { first.run(); });
    httplib::Client client("127.0.0.1", address);
    // The server closes first, so the connection's TIME_WAIT is on its side.
    const auto answer = client.Get("/api/v1/app-version", {{"Connection", "close"}});
    EXPECT_TRUE(answer && answer->status == 200);
    first.stop();
    serving.join();
  }
  http::Server again(config, *database);
  EXPECT_EQ(again.bind("127.0.0.1", address), address);
}

TEST_F(HostileClients, HostileValuesAreTakenLiterally) {
  const auto users = [&] {
    auto row = db()->query("SELECT count(*) FROM users");
    row.step();
    return row.integer(0);
  };
  const auto before = users();
  const auto employee = bearer(sign_in("employee@dunvelo.test"));

  EXPECT_EQ(call("POST", "/auth/login", Json{{"email", "admin@dunvelo.test' --"}, {"password", "' OR '1'='1"}}).status,
            422);
  EXPECT_EQ(call("POST", "/auth/login", Json{{"email", "admin@dunvelo.test"}, {"password", "' OR '1'='1"}}).status,
            422);
  const auto listed =
      call("GET", "/notifications?page=1%20OR%201=1&per_page=1;DROP%20TABLE%20users;--", std::nullopt, employee);
  EXPECT_EQ(listed.status, 200);
  EXPECT_EQ(listed.body["meta"]["page"], 1);

  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  struct Case {
    const char* why;
    std::string body;
    int status;
  };
  const Case cases[] = {
      {"nested deeper than any rule", "{\"email\":" + deep + ",\"password\":\"x\"}", 422},
      {"cut short", "{\"email\":\"admin@dunvelo.test\",", 400},
      {"not JSON", "email=admin@dunvelo.test", 400},
      {"a bare string", "\"admin@dunvelo.test\"", 422},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raw("POST", "/auth/login", c.body, "application/json").status, c.status) << c.why;
  }
  EXPECT_EQ(users(), before);
  EXPECT_EQ(call("GET", "/me", std::nullopt, employee).status, 200);
}

}  // namespace
}  // namespace dv::test

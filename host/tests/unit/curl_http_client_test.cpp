// The HTTPS client against a loopback server with a test certificate.
#include <httplib.h>

#include <thread>

#include <gtest/gtest.h>

#include "update/curl_http_client.hpp"

namespace dv::update {
namespace {

const std::string kTls = std::string(DV_TEST_DATA) + "/tls/";

// Each test gets its own TLS server on a free loopback port. SetUp registers the handlers, binds,
// then starts the accept loop on a second thread, and TearDown ends them in reverse.
class LoopbackHttps : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Get("/latest.json", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(R"({"version":"1.0.1"})", req.get_header_value("Accept"));
    });
    server.Get("/none", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("gone", "text/plain");
    });
    // The handler reads `port` when a request comes in, so it may be registered before the port is
    // known.
    server.Get("/downgrade", [&](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://127.0.0.1:" + std::to_string(port) + "/latest.json");
    });
    // Binding happens before the thread starts, so url() has the real port as soon as SetUp
    // returns.
    port = server.bind_to_any_port("127.0.0.1");
    // The socket already listens, so requests queue until the loop accepts them.
    thread = std::thread([&] { server.listen_after_bind(); });
  }
  void TearDown() override {
    // stop() has to come first: it ends the accept loop, and join() would otherwise wait forever.
    server.stop();
    thread.join();
  }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

  httplib::SSLServer server{(kTls + "server.pem").c_str(), (kTls + "server.key").c_str()};
  int port = 0;
  std::thread thread;
};

TEST_F(LoopbackHttps, FetchesWithTheTestAuthorityAndReportsStatusLengthAndBody) {
  CurlHttpClient client(kTls + "ca.pem");
  std::string body;
  std::optional<std::uint64_t> length;
  // The request's parts are address, headers, start callback and body callback. The start callback
  // gets status and stated length and returns whether to go on.
  const auto result = client.get({url("/latest.json"),
                                  {"Accept: application/json"},
                                  [&](long, std::optional<std::uint64_t> l) {
                                    length = l;
                                    return true;
                                  },
                                  [&](std::span<const std::uint8_t> p) { body.append(p.begin(), p.end()); }});
  EXPECT_TRUE(result.answered) << result.error;
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(body, R"({"version":"1.0.1"})");
  EXPECT_EQ(length, body.size());

  // Both callbacks may be null, and a 204 without a body still counts as answered.
  const auto none = client.get({url("/none"), {}, nullptr, nullptr});
  EXPECT_TRUE(none.answered);
  EXPECT_EQ(none.status, 204);
}

TEST_F(LoopbackHttps, StopsWhenTheStartIsRefused) {
  CurlHttpClient client(kTls + "ca.pem");
  std::string body;
  const auto result = client.get({url("/missing"),
                                  {},
                                  [](long status, auto) { return status == 200; },
                                  [&](std::span<const std::uint8_t> p) { body.append(p.begin(), p.end()); }});
  // Refusing at the start is not a failed transfer: the status is still reported, but the "gone"
  // body never reaches the callback.
  EXPECT_TRUE(result.answered);
  EXPECT_EQ(result.status, 404);
  EXPECT_EQ(body, "");
}

TEST_F(LoopbackHttps, RefusesAnUntrustedCertificateAndPlainHttp) {
  // A client made without the test authority doesn't accept the server's certificate.
  EXPECT_FALSE(CurlHttpClient().get({url("/latest.json"), {}, nullptr, nullptr}).answered);
  CurlHttpClient client(kTls + "ca.pem");
  const auto plain = client.get({"http://127.0.0.1:" + std::to_string(port) + "/latest.json", {}, nullptr, nullptr});
  EXPECT_FALSE(plain.answered);
  EXPECT_EQ(plain.error, "only https addresses are fetched");
  // The first address is https, but it redirects to http. That hop must fail too, even though the
  // authority is accepted here.
  EXPECT_FALSE(client.get({url("/downgrade"), {}, nullptr, nullptr}).answered);
}

}  // namespace
}  // namespace dv::update

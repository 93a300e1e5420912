// Many clients at once: SQLite's single writer must show as waiting, never
// as a failed request.
#include "harness.hpp"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace dv::test {
namespace {

class ConcurrencyTest : public ApiTest {};

TEST_F(ConcurrencyTest, ParallelSignInsRenewalsAndReadsAllSucceed) {
  const char* accounts[] = {"admin@dunvelo.test", "employee@dunvelo.test", "pending@dunvelo.test",
                            "org@dunvelo.test",   "driver@dunvelo.test",   "supplier@dunvelo.test"};
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (const char* email : accounts) {
    clients.emplace_back([&, email] {
      for (int round = 0; round < 5; ++round) {
        auto login = call("POST", "/auth/login", Json{{"email", email}, {"password", demo_password}});
        if (login.status != 200) {
          ++failures;
          continue;
        }
        auto session = login.body["data"];
        for (int i = 0; i < 4; ++i) {
          if (call("GET", "/me", {}, bearer(session)).status != 200) ++failures;
          auto renewed = call("POST", "/auth/refresh", Json{{"refresh_token", session["refresh_token"]}});
          if (renewed.status != 200) ++failures;
          else session = renewed.body["data"];
        }
        if (call("POST", "/auth/logout", Json{{"refresh_token", session["refresh_token"]}}).status != 204) ++failures;
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(failures, 0);
}

TEST_F(ConcurrencyTest, TwoAccountsRacingForOneAddressGetOneSuccessAndOneTaken) {
  const auto first = bearer(sign_in("employee@dunvelo.test"));
  const auto second = bearer(sign_in("org@dunvelo.test"));
  for (int round = 0; round < 10; ++round) {
    const Json body = {{"email", "wanted" + std::to_string(round) + "@dunvelo.test"}};
    Answer answers[2];
    std::thread other([&] { answers[1] = call("PATCH", "/me", body, second); });
    answers[0] = call("PATCH", "/me", body, first);
    other.join();
    std::multiset<int> statuses = {answers[0].status, answers[1].status};
    EXPECT_EQ(statuses, (std::multiset<int>{200, 422})) << "round " << round;
  }
}

}  // namespace
}  // namespace dv::test

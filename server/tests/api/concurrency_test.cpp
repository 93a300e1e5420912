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
  // The threads only count failures here; the one assertion runs after all six are joined, so a
  // bad answer in one client does not stop the others.
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (const char* email : accounts) {
    // The address is captured by value because the loop variable changes while the threads run;
    // the rest by reference, which holds since they are joined below.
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
          // A successful renewal replaces the whole session, so the next read and the next renewal
          // use the newest tokens, as does the sign-out.
          auto renewed = call("POST", "/auth/refresh", Json{{"refresh_token", session["refresh_token"]}});
          if (renewed.status != 200)
            ++failures;
          else
            session = renewed.body["data"];
        }
        if (call("POST", "/auth/logout", Json{{"refresh_token", session["refresh_token"]}}).status != 204) ++failures;
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(failures, 0);
}

// A waiting change reserves nothing; the race is decided when the links are used.
TEST_F(ConcurrencyTest, TwoAccountsConfirmingOneAddressAtOnceGetOneSuccess) {
  const auto first = bearer(sign_in("employee@dunvelo.test"));
  const auto second = bearer(sign_in("org@dunvelo.test"));
  for (int round = 0; round < 10; ++round) {
    const auto wanted = "wanted" + std::to_string(round) + "@dunvelo.test";
    std::string links[2];
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(call("PATCH", "/me", Json{{"email", wanted}}, i == 0 ? first : second).status, 200);
      // Read before the other account asks: both mails go to the same address.
      links[i] = link_token(last_mail_body(wanted));
    }
    Answer answers[2];
    const auto verify = [&](int i) { answers[i] = call("POST", "/auth/email/verify", Json{{"token", links[i]}}); };
    // Both links are used at once, one on this thread; each call writes its own slot, and the join
    // comes before either is read.
    std::thread other(verify, 1);
    verify(0);
    other.join();
    // Either account may win, so the order is ignored, but two successes or two conflicts fail.
    std::multiset<int> statuses = {answers[0].status, answers[1].status};
    EXPECT_EQ(statuses, (std::multiset<int>{204, 409})) << "round " << round;
    db()->run("DELETE FROM email_links");  // as if an hour had passed: the hourly limit is not what this tests
  }
}

}  // namespace
}  // namespace dv::test

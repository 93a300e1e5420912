/*
 * Drives the notification endpoints over HTTP as several signed-in demo accounts: the paged list
 * with its unread count, marking one as read and marking all as read. The accounts start with demo
 * notifications, so the tests read the list before and after an action and compare counts, totals
 * and ids. One test adds a notification through notifications::notify and looks for it at the head
 * of the list. Others check that one account's calls leave another account's unread count as it
 * was.
 */
#include <regex>
#include <set>

#include "harness.hpp"
#include "notifications/notify.hpp"

namespace dv::test {
namespace {

class Notifications : public ApiTest {
 protected:
  Answer list(const httplib::Headers& who, const std::string& query = "", const char* lang = "ar") {
    // Copied because the caller's headers are shared between calls and must not collect a language
    // from each.
    httplib::Headers headers = who;
    headers.emplace("Accept-Language", lang);
    return call("GET", "/notifications" + query, std::nullopt, headers);
  }
  // The count covers the whole list and not the page, so fetching a single row is enough.
  long long unread(const httplib::Headers& who) { return list(who, "?per_page=1").body["unread"]; }
};

TEST_F(Notifications, SignedOutIsRefused) {
  EXPECT_EQ(call("GET", "/notifications").status, 401);
  EXPECT_EQ(call("POST", "/notifications/1/read").status, 401);
  EXPECT_EQ(call("POST", "/notifications/read-all").status, 401);
}

TEST_F(Notifications, NewestFirstPagedWithTheUnreadTotal) {
  const auto employee = bearer(sign_in("employee@dunvelo.test"));
  const Answer first = list(employee);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_GT(first.body["unread"].get<long long>(), 99) << "the bell shows 99+";
  // The total must exceed the unread count, so the demo list holds read notifications as well.
  EXPECT_GT(first.body["meta"]["total"].get<long long>(), first.body["unread"].get<long long>());
  EXPECT_EQ(first.body["meta"]["per_page"], 20);
  const Json& rows = first.body["data"];
  ASSERT_EQ(rows.size(), 20u);

  // A fixed-width UTC form with the largest unit first, which is why the string comparison of "at"
  // below orders by time.
  const std::regex timestamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Json& row = rows[i];
    EXPECT_TRUE(row["id"].is_number_integer());
    EXPECT_TRUE(row["read"].is_boolean());
    EXPECT_TRUE(std::regex_match(row["at"].get<std::string>(), timestamp)) << row["at"];
    const std::string link = row["link"];
    EXPECT_TRUE(link.starts_with("/admin/")) << link << ": a console address without language";
    if (i > 0) {
      // Ids must fall strictly, while times may be equal for notifications made in the same
      // second.
      EXPECT_LT(row["id"].get<long long>(), rows[i - 1]["id"].get<long long>());
      EXPECT_LE(row["at"].get<std::string>(), rows[i - 1]["at"].get<std::string>());
    }
  }

  const Answer second = list(employee, "?page=2");
  // The second page goes on below the last id of the first, without overlap.
  EXPECT_LT(second.body["data"][0]["id"].get<long long>(), rows.back()["id"].get<long long>());
  EXPECT_EQ(second.body["unread"], first.body["unread"]);
}

TEST_F(Notifications, PerPageHonouredWithinLimits) {
  const auto employee = bearer(sign_in("employee@dunvelo.test"));
  struct Case {
    const char* query;
    std::size_t rows;
    int per_page;
  };
  // Numbers outside 1 to 100 are moved to the nearer limit, and text that is no number gives the
  // default of 20. The row counts need an account with at least 100 notifications, which the
  // employee has.
  const Case cases[] = {
      {"?per_page=1", 1, 1}, {"?per_page=50", 50, 50},  {"?per_page=100000", 100, 100},
      {"?per_page=0", 1, 1}, {"?per_page=abc", 20, 20},
  };
  for (const Case& c : cases) {
    const Answer answer = list(employee, c.query);
    ASSERT_EQ(answer.status, 200) << c.query;
    EXPECT_EQ(answer.body["data"].size(), c.rows) << c.query;
    EXPECT_EQ(answer.body["meta"]["per_page"], c.per_page) << c.query;
  }
}

TEST_F(Notifications, TextInTheRequestLanguage) {
  const auto admin = bearer(sign_in("admin@dunvelo.test"));
  const Json arabic = list(admin, "", "ar").body["data"][0];
  const Json english = list(admin, "", "en").body["data"][0];
  // Both texts must belong to the same notification, or the comparison of languages means nothing.
  ASSERT_EQ(arabic["id"], english["id"]);
  const std::string ar = arabic["text"], en = english["text"];
  // D8 is the first byte in UTF-8 of many Arabic letters, alef among them.
  EXPECT_NE(ar.find("\xD8"), std::string::npos) << ar << ": Arabic letters";
  EXPECT_TRUE(std::all_of(en.begin(), en.end(), [](unsigned char c) { return c < 0x80; })) << en;
  EXPECT_FALSE(en.empty());
}

TEST_F(Notifications, ReadingOnlyOnesOwn) {
  const auto admin = bearer(sign_in("admin@dunvelo.test"));
  const auto employee = bearer(sign_in("employee@dunvelo.test"));
  const long long admin_unread = unread(admin);
  const long long employee_unread = unread(employee);

  const Json mine = list(admin).body["data"][0];
  // The newest one must still be unread, or marking it could not lower the count by one.
  ASSERT_FALSE(mine["read"].get<bool>());
  const std::string own = "/notifications/" + std::to_string(mine["id"].get<long long>()) + "/read";
  EXPECT_EQ(call("POST", own, std::nullopt, admin).status, 204);
  EXPECT_EQ(unread(admin), admin_unread - 1);
  EXPECT_TRUE(list(admin).body["data"][0]["read"].get<bool>());
  EXPECT_EQ(call("POST", own, std::nullopt, admin).status, 204) << "reading twice is harmless";
  EXPECT_EQ(unread(admin), admin_unread - 1);

  // Another user's notification is answered as if it did not exist.
  const long long theirs = list(employee).body["data"][0]["id"];
  const Answer refused = call("POST", "/notifications/" + std::to_string(theirs) + "/read", std::nullopt, admin);
  EXPECT_EQ(refused.status, 404);
  EXPECT_EQ(refused.error_code(), "NOT_FOUND");
  EXPECT_EQ(unread(employee), employee_unread);

  // Ids that are unknown or no plain number get the same 404 as another user's notification, not a
  // validation error.
  for (const char* id : {"999999", "0", "-1", "abc", "1e3"})
    EXPECT_EQ(call("POST", std::string("/notifications/") + id + "/read", std::nullopt, admin).status, 404) << id;
}

TEST_F(Notifications, ReadAllTouchesOnlyTheCaller) {
  const auto admin = bearer(sign_in("admin@dunvelo.test"));
  const auto employee = bearer(sign_in("employee@dunvelo.test"));
  const long long admin_unread = unread(admin);
  ASSERT_GT(admin_unread, 0);

  EXPECT_EQ(call("POST", "/notifications/read-all", std::nullopt, employee).status, 204);
  EXPECT_EQ(unread(employee), 0);
  // The temporary answer would be gone before the loop runs; the Json copy is kept alive by the
  // loop itself.
  for (const Json& row : Json(list(employee).body["data"])) EXPECT_TRUE(row["read"].get<bool>());
  EXPECT_EQ(unread(admin), admin_unread);
}

TEST_F(Notifications, EachAccountSeesItsOwnList) {
  std::set<long long> seen;
  for (const char* email :
       {"admin@dunvelo.test", "org@dunvelo.test", "driver@dunvelo.test", "unverified@dunvelo.test"}) {
    const Answer answer = list(bearer(sign_in(email)), "?per_page=100");
    ASSERT_EQ(answer.status, 200) << email << ": " << answer.body.dump();
    EXPECT_FALSE(answer.body["data"].empty()) << email;
    for (const Json& row : answer.body["data"])
      EXPECT_TRUE(seen.insert(row["id"].get<long long>()).second) << email << " sees another's notification";
  }
}

TEST_F(Notifications, NewOnesComeFirstWithALargerId) {
  const auto login = sign_in("driver@dunvelo.test");
  const auto driver = bearer(login);
  const Json before = list(driver).body;
  {
    // The block gives the database lease back before the next request is made.
    auto lease = db();
    notifications::notify(*lease, login["user"]["id"], {"توصيلة قريبة منك", "Delivery near you", "", "", "/available"});
  }
  const Json after = list(driver, "", "en").body;
  EXPECT_GT(after["data"][0]["id"].get<long long>(), before["data"][0]["id"].get<long long>());
  EXPECT_EQ(after["data"][0]["text"], "Delivery near you") << "a notification without body shows its title";
  EXPECT_EQ(after["data"][0]["link"], "/available");
  EXPECT_EQ(after["unread"].get<long long>(), before["unread"].get<long long>() + 1);
  EXPECT_EQ(after["meta"]["total"].get<long long>(), before["meta"]["total"].get<long long>() + 1);
}

}  // namespace
}  // namespace dv::test

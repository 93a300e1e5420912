// A client account raising requests in a burst: each one tells every active
// staff member, so past the hourly limit the account is refused (429) and
// staff are told no more; other accounts and staff raising requests for
// clients carry on.
#include "harness.hpp"

#include <map>

namespace dv::test {
namespace {

// Sends each of three kinds of request until the hourly limit is used up, then checks the answers,
// the rows kept and the notices written. Calls go through raise(), which signs an account in when
// first needed, while counts and ids are read straight from the database. The same client uses up
// a full limit on every path in turn, so the limit has to count each path separately.
constexpr const char* client = "org@dunvelo.test";
constexpr const char* other_client = "company@dunvelo.test";
constexpr const char* employee = "employee@dunvelo.test";
constexpr const char* admin = "admin@dunvelo.test";

class RequestRate : public ApiTest {
 protected:
  // Gives the first column of the first row, or an empty string when no row matches.
  template <class... Args>
  std::string scalar(const std::string& sql, const Args&... args) {
    auto row = db()->query(sql, args...);
    return row.step() ? row.text(0) : std::string();
  }
  std::string user_id(const std::string& email) { return scalar("SELECT id FROM users WHERE email = ?", email); }
  int notices_of(const std::string& email) {
    return std::stoi(scalar("SELECT count(*) FROM notifications WHERE user_id = ?", user_id(email)));
  }
  Answer raise(const std::string& path, Json body, const std::string& who, const std::string& lang = "en") {
    auto signed_in = sessions_.find(who);
    if (signed_in == sessions_.end()) signed_in = sessions_.emplace(who, bearer(sign_in(who))).first;
    // Works on a copy: Headers is a multimap, so adding the language to the stored entry would
    // pile up one more Accept-Language on every call.
    auto headers = signed_in->second;
    headers.emplace("Accept-Language", lang);
    return call("POST", path, body, headers);
  }

 private:
  std::map<std::string, httplib::Headers> sessions_;  // signed in once per test and account
};

TEST_F(RequestRate, AClientRaisingRequestsInABurstIsRefusedPastTheHourlyLimit) {
  const std::string city = scalar("SELECT id FROM cities WHERE name_en = 'Khartoum'");
  struct Case {
    const char* path;
    const char* table;
    Json body;
  };
  const Case cases[] = {
      {"/solution-requests",
       "solutions",
       {{"description", "Cold storage in Port Sudan"}, {"destination_city_id", city}}},
      {"/fleet-requests",
       "fleet_requests",
       {{"vehicle_type", "other"},
        {"vehicle_count", 2},
        {"start_date", date_in(7)},
        {"end_date", date_in(8)},
        {"location", "Khartoum North"},
        {"with_driver", false}}},
      {"/quote-requests",
       "quote_requests",
       {{"items", Json::array({{{"name", "Rice"}, {"quantity", 50}, {"unit", "kg"}}})}, {"delivery_city_id", city}}},
  };
  // Taken from a default Config, so it matches the server only while the fixture leaves this
  // setting alone.
  const int limit = http::Config{}.client_requests_per_hour;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Counts afresh on each call. The table name is joined into the SQL because a placeholder
    // can't stand for one.
    const auto count = [&] { return std::stoi(scalar("SELECT count(*) FROM " + std::string(c.table))); };
    const int told_before = notices_of(employee);
    const int raised_before = count();
    for (int i = 0; i < limit; ++i) ASSERT_EQ(raise(c.path, c.body, client).status, 201);
    EXPECT_EQ(notices_of(employee), told_before + limit);

    const auto refused = raise(c.path, c.body, client);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.error_code(), "TOO_MANY_REQUESTS");
    EXPECT_GT(std::stoi(refused.header("Retry-After")), 0);
    EXPECT_NE(refused.body["error"]["message"].get<std::string>().find("many requests"), std::string::npos);
    const auto in_arabic = raise(c.path, c.body, client, "ar");
    EXPECT_EQ(in_arabic.status, 429);
    EXPECT_NE(in_arabic.body["error"]["message"].get<std::string>().find("طلبات كثيرة"), std::string::npos);
    // Two requests have been refused by now, one per language, and neither may add a row.
    EXPECT_EQ(count(), raised_before + limit) << "nothing refused is kept";
    EXPECT_EQ(notices_of(employee), told_before + limit) << "staff told no more";

    EXPECT_EQ(raise(c.path, c.body, other_client).status, 201) << "another client is not held back";
    Json for_client = c.body;
    // The client is already over its limit here, so a 201 shows that the limit follows the account
    // that raises the request, not the organization it is for.
    for_client["organization_id"] = user_id(client);
    EXPECT_EQ(raise(c.path, for_client, admin).status, 201) << "staff raising for the client are not limited";
  }
}

}  // namespace
}  // namespace dv::test

// Pieces of the HTTP framework that decide from text: versions, languages, routes.
#include <gtest/gtest.h>

#include "http/lang.hpp"
#include "http/log.hpp"
#include "http/messages.hpp"
#include "http/router.hpp"
#include "platform/versions.hpp"

namespace dv {
namespace {

TEST(Versions, CompareDottedNumbersAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // Missing parts count as zero, so "1.2" equals "1.2.0" and "" equals "0.0.0", and a tail such as
  // "-beta" is ignored. Compared as text, 1.10.0 would wrongly come before 1.9.0.
  const Case cases[] = {
      {"1.10.0", "1.9.0", 1},  {"1.0.0", "1.0.1", -1}, {"1.2", "1.2.0", 0},
      {"2.0.0", "10.0.0", -1}, {"0.0.0", "0.0.0", 0},  {"", "0.0.0", 0},
      {"1.0.0", "0", 1},       {"9.0.0", "10.0", -1},  {"1.2.3-beta", "1.2.3", 0},
  };
  for (const auto& c : cases) {
    const int result = platform::compare_versions(c.a, c.b);
    // Only the sign matters: a result of 5 becomes 1 - 0 = 1, and -5 becomes 0 - 1 = -1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(Lang, ArabicUnlessEnglishIsAskedForFirst) {
  struct Case {
    const char* header;
    http::Lang lang;
  };
  // A language that is neither Arabic nor English is passed over, so "fr, en;q=0.5" gives English.
  // Region and letter case do not matter, but "english" is not the tag "en" and falls back to
  // Arabic.
  const Case cases[] = {
      {"", http::Lang::ar},   {"en", http::Lang::en},           {"EN-us", http::Lang::en},
      {"ar", http::Lang::ar}, {"fr, en;q=0.5", http::Lang::en}, {"ar-SD, en", http::Lang::ar},
      {"de", http::Lang::ar}, {"english", http::Lang::ar},
  };
  for (const auto& c : cases) EXPECT_EQ(http::lang_from_header(c.header), c.lang) << c.header;
}

TEST(Messages, CountMinutesInEachLanguagesOwnForms) {
  struct Case {
    long long minutes;
    const char* ar;
    const char* en;
  };
  // Arabic has forms of its own for one and two, a plural from 3 to 10 and a singular noun from 11
  // to 99, hence the rows on both sides of 10.
  const Case cases[] = {
      {1, "دقيقة واحدة", "1 minute"}, {2, "دقيقتين", "2 minutes"},    {3, "3 دقائق", "3 minutes"},
      {10, "10 دقائق", "10 minutes"}, {11, "11 دقيقة", "11 minutes"}, {60, "60 دقيقة", "60 minutes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http::minutes_text(c.minutes, http::Lang::ar), c.ar);
    EXPECT_EQ(http::minutes_text(c.minutes, http::Lang::en), c.en);
  }
  EXPECT_EQ(http::message("TOO_MANY_ATTEMPTS", http::Lang::ar, {{"wait", "دقيقتين"}}),
            "محاولات كثيرة جدًا. حاول مرة أخرى بعد دقيقتين.");
  // An unknown code gives the general failure text instead of throwing.
  EXPECT_EQ(http::message("NO_SUCH_CODE", http::Lang::en), "Something went wrong on our side. Try again.");
}

TEST(Log, TextFromAClientCannotForgeALineOfItsOwn) {
  ::testing::internal::CaptureStderr();
  log::info("GET /api/v1/x\n2026-01-01T00:00:00Z info GET /api/v1/me 200\r");
  const auto written = ::testing::internal::GetCapturedStderr();
  // find gives the first newline, so finding it at the last position proves that the line holds no
  // other.
  EXPECT_EQ(written.find('\n'), written.size() - 1) << written;
  EXPECT_NE(written.find("GET /api/v1/x\\x0A2026-01-01T00:00:00Z info GET /api/v1/me 200\\x0D"), std::string::npos)
      << written;
}

TEST(Router, MatchesLiteralSegmentsBeforeParameters) {
  http::Router router;
  auto reply = [](const char* name) { return [name](http::Context&) { return http::data(name); }; };
  // The parameter route is added first, so "export" cannot win below merely by being registered
  // earlier.
  router.get("/users/{id}", http::access::staff, reply("user"));
  router.get("/users/export", http::access::admin, reply("export"));
  router.post("/users/{id}/status", http::access::staff, reply("status"));

  auto user = router.match("GET", "/users/01ABC");
  ASSERT_NE(user.route, nullptr);
  EXPECT_EQ(user.params.at("id"), "01ABC");
  // The two routes differ in their roles, which shows which one matched.
  EXPECT_EQ(router.match("GET", "/users/export").route->access.roles, std::vector<std::string>{"admin"});
  // HEAD is answered by the GET route.
  EXPECT_NE(router.match("HEAD", "/users/7").route, nullptr);

  // A known path under the wrong method has no route but lists the methods it takes; an unknown
  // path leaves that list empty.
  auto wrong_method = router.match("DELETE", "/users/7/status");
  EXPECT_EQ(wrong_method.route, nullptr);
  EXPECT_EQ(wrong_method.allowed, std::vector<std::string>{"POST"});
  auto unknown = router.match("GET", "/users/7/other");
  EXPECT_EQ(unknown.route, nullptr);
  EXPECT_TRUE(unknown.allowed.empty());

  // Renaming the parameter does not make a new route: both patterns match the same paths, so the
  // second is refused at registration.
  EXPECT_THROW(router.get("/users/{other}", http::access::staff, reply("again")), std::logic_error);
}

}  // namespace
}  // namespace dv

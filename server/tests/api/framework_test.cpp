// The HTTP framework as clients meet it: envelopes for every failure,
// language, CORS, the version gate, and the platform endpoints.
#include "harness.hpp"

#include "platform/settings.hpp"

namespace dv::test {
namespace {

// Requests go through the call and raw helpers of ApiTest, and the tests judge only what comes
// back: status, JSON body and headers. Two tests first change the database through db(), one
// dropping the settings table and one raising a stored minimum version, so that the next request
// meets the new state. Tests that need other server limits or origins use a separate fixture that
// overrides configure, while this class keeps the defaults. The expected messages are compared
// word for word, so rewording one on the server means changing it here too.
class FrameworkTest : public ApiTest {};

TEST_F(FrameworkTest, AppVersionNamesTheOldestVersionPerClient) {
  // No minimum has been stored at this point, so 0.0.0 is the answer for a client without a
  // setting. Once min_windows is set, the same field carries that value, as the version gate test
  // shows.
  auto answer = call("GET", "/app-version");
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body["data"]["windows"], "0.0.0");
  EXPECT_EQ(answer.body["data"]["android"], "0.0.0");
}

TEST_F(FrameworkTest, SessionSettingsNeedASignInAndGiveTheIdleLimit) {
  // The same path is asked twice, without and then with a bearer token, so the 401 can only come
  // from the missing sign-in.
  EXPECT_EQ(call("GET", "/settings/session").status, 401);
  auto pending = sign_in("pending@dunvelo.test");
  auto answer = call("GET", "/settings/session", {}, bearer(pending));
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body["data"]["idle_minutes"], 30);
}

TEST_F(FrameworkTest, FailuresComeAsEnvelopesInTheLanguageAskedFor) {
  struct Case {
    const char* method;
    const char* path;
    httplib::Headers headers;
    int status;
    const char* code;
    const char* message;
  };
  // A request without Accept-Language gets the Arabic text, which makes Arabic the default. The
  // en-GB case shows that a regional tag with weights still selects English. A forged token gets
  // the same code as no token at all, so the answer doesn't tell the two apart.
  const Case cases[] = {
      {"GET", "/no-such-thing", {}, 404, "NOT_FOUND", "العنوان المطلوب غير موجود."},
      {"GET",
       "/no-such-thing",
       {{"Accept-Language", "en-GB,en;q=0.8"}},
       404,
       "NOT_FOUND",
       "Nothing exists at this address."},
      {"GET", "//index.html", {}, 404, "NOT_FOUND", "العنوان المطلوب غير موجود."},
      {"DELETE",
       "/app-version",
       {{"Accept-Language", "en"}},
       405,
       "METHOD_NOT_ALLOWED",
       "This action is not available at this address."},
      {"GET",
       "/settings/session",
       {{"Accept-Language", "ar"}},
       401,
       "UNAUTHENTICATED",
       "انتهت الجلسة أو لم تسجّل الدخول. سجّل الدخول للمتابعة."},
      {"GET",
       "/settings/session",
       {{"Accept-Language", "en"}, {"Authorization", "Bearer forged"}},
       401,
       "UNAUTHENTICATED",
       "You are not signed in or your session has ended. Sign in to continue."},
  };
  for (const auto& c : cases) {
    // Names the method and path in a failure report, since the checks below are shared by all
    // cases.
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    auto answer = call(c.method, c.path, {}, c.headers);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.error_code(), c.code);
    EXPECT_EQ(answer.body["error"]["message"], c.message);
    // fields must be an object even for errors that concern no input field, so clients can read it
    // without a null check.
    EXPECT_TRUE(answer.body["error"]["fields"].is_object());
    EXPECT_TRUE(answer.header("Content-Type").starts_with("application/json"));
  }
}

TEST_F(FrameworkTest, WrongMethodListsTheAllowedOnes) {
  auto answer = call("POST", "/app-version");
  EXPECT_EQ(answer.status, 405);
  // The comparison is exact, so giving this path another method changes the expected list.
  EXPECT_EQ(answer.header("Allow"), "GET");
}

TEST_F(FrameworkTest, AnInternalFailureAnswersAGenericMessageOnly) {
  // Reading the minimum versions needs this table, so dropping it makes an otherwise valid request
  // fail inside the server.
  db()->execute_script("DROP TABLE settings");
  auto answer = call("GET", "/app-version", {}, {{"Accept-Language", "en"}});
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.error_code(), "SERVER");
  EXPECT_EQ(answer.body["error"]["message"], "Something went wrong on our side. Try again.");
  // The table name would show up here if the database's own error text reached the client.
  EXPECT_EQ(answer.body.dump().find("settings"), std::string::npos);
}

TEST_F(FrameworkTest, ClientsOlderThanTheOldestVersionGet426) {
  platform::set_setting(*db(), "min_windows", "1.10.0");
  struct Case {
    httplib::Headers headers;
    int status;
  };
  // Parts compare as numbers: 1.9.9 is below 1.10.0 because 9 < 10, though as text it would sort
  // above. A two-part version such as 1.11 is accepted. A version sent without X-Client is held to
  // the windows minimum. 401 means the gate let the request through, as no case carries a token.
  const Case cases[] = {
      {{{"X-App-Version", "1.9.9"}}, 426},
      {{{"X-Client", "windows"}, {"X-App-Version", "1.9.0"}}, 426},
      {{{"X-Client", "windows"}, {"X-App-Version", "1.10.0"}}, 401},  // passes the gate, then needs a sign-in
      {{{"X-Client", "windows"}, {"X-App-Version", "1.11"}}, 401},
      {{{"X-Client", "windows"}, {"X-App-Version", "2.0.0"}}, 401},
      {{}, 401},                                                     // browsers send no version
      {{{"X-Client", "android"}, {"X-App-Version", "1.0.0"}}, 401},  // android's own minimum is 0.0.0
  };
  for (const auto& c : cases) {
    auto answer = call("GET", "/settings/session", {}, c.headers);
    // The empty check comes first because rbegin must not be dereferenced on an empty map.
    EXPECT_EQ(answer.status, c.status) << (c.headers.empty() ? "" : c.headers.rbegin()->second);
    if (c.status == 426) {
      EXPECT_EQ(answer.error_code(), "UPGRADE_REQUIRED");
    }
  }
  // The version itself stays readable, so an old client can tell what it needs.
  auto version = call("GET", "/app-version", {}, {{"X-App-Version", "1.0.0"}});
  // 1.0.0 is below the stored 1.10.0 and would get 426 at /settings/session.
  EXPECT_EQ(version.status, 200);
  EXPECT_EQ(version.body["data"]["windows"], "1.10.0");
}

TEST_F(FrameworkTest, CorsAdmitsTheConsoleOriginsOnly) {
  const httplib::Headers preflight = {{"Origin", "dunvelo://localhost"},
                                      {"Access-Control-Request-Method", "POST"},
                                      {"Access-Control-Request-Headers", "authorization, x-app-version"}};
  auto allowed = call("OPTIONS", "/auth/refresh", {}, preflight);
  EXPECT_EQ(allowed.status, 204);
  EXPECT_EQ(allowed.header("Access-Control-Allow-Origin"), "dunvelo://localhost");
  EXPECT_EQ(allowed.header("Access-Control-Allow-Credentials"), "true");
  // The preflight asks in lower case, but find is case-sensitive, so the reply must spell the
  // names exactly like this.
  for (const char* header :
       {"Authorization", "Content-Type", "Accept-Language", "X-Client", "X-App-Version", "Idempotency-Key"})
    EXPECT_NE(allowed.header("Access-Control-Allow-Headers").find(header), std::string::npos) << header;
  EXPECT_NE(allowed.header("Access-Control-Allow-Methods").find("PATCH"), std::string::npos);

  auto foreign = call("OPTIONS", "/auth/refresh", {}, {{"Origin", "https://evil.example"}});
  EXPECT_EQ(foreign.header("Access-Control-Allow-Origin"), "");

  // Error answers need the CORS header as well, or the browser would hide the envelope from the
  // page.
  auto failed = call("GET", "/nothing", {}, {{"Origin", "dunvelo://localhost"}});
  EXPECT_EQ(failed.header("Access-Control-Allow-Origin"), "dunvelo://localhost");
  // A development server's page is admitted only when named on the command line.
  for (const char* origin : {"http://localhost:5173", "http://127.0.0.1:5173", "http://127.0.0.1:8787"})
    EXPECT_EQ(call("GET", "/app-version", {}, {{"Origin", origin}}).header("Access-Control-Allow-Origin"), "")
        << origin;
}

class NamedOriginTest : public ApiTest {
  // The assignment replaces the whole list, so the default console origin is no longer in it.
  void configure(http::Config& config) override { config.cors_origins = {"http://localhost:5173"}; }
};

TEST_F(NamedOriginTest, OriginsOnTheCommandLineReplaceTheDefault) {
  auto named = call("GET", "/app-version", {}, {{"Origin", "http://localhost:5173"}});
  EXPECT_EQ(named.header("Access-Control-Allow-Origin"), "http://localhost:5173");
  EXPECT_EQ(named.header("Access-Control-Allow-Credentials"), "true");
  EXPECT_EQ(call("GET", "/app-version", {}, {{"Origin", "dunvelo://localhost"}}).header("Access-Control-Allow-Origin"),
            "");
}

// Two limits of different size let one test hit each separately: 65536 bytes for any request and
// 1024 for a JSON body.
class SmallLimitsTest : public ApiTest {
  void configure(http::Config& config) override {
    config.max_request_bytes = 64 * 1024;
    config.max_json_bytes = 1024;
  }
};

TEST_F(SmallLimitsTest, AnOversizedBodyGets413AsAnEnvelope) {
  // 102400 bytes exceed the 65536 limit. The body isn't valid JSON either, yet the size is what
  // gets reported.
  auto answer =
      raw("POST", "/auth/login", std::string(100 * 1024, 'x'), "application/json", {{"Accept-Language", "en"}});
  EXPECT_EQ(answer.status, 413);
  EXPECT_EQ(answer.error_code(), "PAYLOAD_TOO_LARGE");
  EXPECT_EQ(answer.body["error"]["message"], "The request is larger than allowed.");

  // Under the transport's cap but over what a JSON body may be.
  const Json long_body = {{"email", "admin@dunvelo.test"}, {"password", std::string(2048, 'p')}};
  // The 2048-character password alone passes the 1024 JSON limit while the whole body stays far
  // below 65536.
  EXPECT_EQ(call("POST", "/auth/login", long_body).error_code(), "PAYLOAD_TOO_LARGE");
}

}  // namespace
}  // namespace dv::test

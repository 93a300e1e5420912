// Sessions: renewal with rotation, reuse of a replaced token, logout,
// the browser's cookie, expiry of access tokens.
#include "harness.hpp"

#include <thread>
#include <vector>

#include "auth/secrets.hpp"

namespace dv::test {
namespace {

// Follows sign-ins over HTTP through renewal, reuse, logout and expiry. A sign-in yields an access
// token, tried out with me_status(), and a refresh token, tried out with refresh(); both belong to
// one session, so ending it must make both fail. Several tests sign the same account in twice to
// show that only the intended session ends. Others change or read the token tables directly, to
// age tokens without waiting or to see what is stored.
class SessionTest : public ApiTest {
 protected:
  Answer refresh(const std::string& token, const httplib::Headers& headers = {}) {
    return call("POST", "/auth/refresh", Json{{"refresh_token", token}}, headers);
  }
  // Takes the data object of a sign-in or of a renewal, as both carry an access token.
  int me_status(const Json& login_result) { return call("GET", "/me", {}, bearer(login_result)).status; }
};

TEST_F(SessionTest, RenewalGivesNewTokensAndRetiresTheOldRefreshToken) {
  auto first = sign_in("employee@dunvelo.test");
  auto renewed = refresh(first["refresh_token"]);
  ASSERT_EQ(renewed.status, 200) << renewed.body.dump();
  // Refers into the body of renewed, which has to outlive it.
  const auto& second = renewed.body["data"];
  EXPECT_NE(second["refresh_token"], first["refresh_token"]);
  EXPECT_NE(second["access_token"], first["access_token"]);
  EXPECT_EQ(second["user"]["email"], "employee@dunvelo.test");
  EXPECT_EQ(me_status(second), 200);

  // The chain goes on: a token gained by renewal can itself be renewed.
  auto third = refresh(second["refresh_token"]);
  EXPECT_EQ(third.status, 200);
}

TEST_F(SessionTest, AReplacedRefreshTokenUsedAgainEndsTheWholeSession) {
  auto first = sign_in("employee@dunvelo.test");
  auto second = refresh(first["refresh_token"]).body["data"];
  // Signed in before the reuse, so that it would be hit if reuse ended every session of the
  // account instead of one.
  auto other_device = sign_in("employee@dunvelo.test");

  auto reuse = refresh(first["refresh_token"], {{"Accept-Language", "en"}});
  EXPECT_EQ(reuse.status, 401);
  EXPECT_EQ(reuse.error_code(), "SESSION_EXPIRED");
  EXPECT_EQ(reuse.body["error"]["message"], "Your session has ended. Sign in again.");
  // The thief's copy and the owner's newer tokens are both dead now ...
  EXPECT_EQ(refresh(second["refresh_token"]).status, 401);
  // This access token is far from its expiry, so the 401 shows that ending a session cuts off
  // access at once.
  EXPECT_EQ(me_status(second), 401);
  // ... while a separate sign-in of the same account is untouched.
  EXPECT_EQ(me_status(other_device), 200);
  EXPECT_EQ(refresh(other_device["refresh_token"]).status, 200);
}

TEST_F(SessionTest, UnknownOrMissingRefreshTokensAre401) {
  // Covers an unknown token, an empty one and a body without the field; all three must give the
  // same answer.
  for (const auto& body : {Json{{"refresh_token", "made-up"}}, Json{{"refresh_token", ""}}, Json::object()}) {
    auto answer = call("POST", "/auth/refresh", body);
    EXPECT_EQ(answer.status, 401) << body.dump();
    EXPECT_EQ(answer.error_code(), "SESSION_EXPIRED");
  }
}

TEST_F(SessionTest, LogoutEndsTheSessionOfTheGivenToken) {
  auto session = sign_in("admin@dunvelo.test");
  auto kept = sign_in("admin@dunvelo.test");
  auto answer = call("POST", "/auth/logout", Json{{"refresh_token", session["refresh_token"]}});
  EXPECT_EQ(answer.status, 204);
  EXPECT_EQ(refresh(session["refresh_token"]).status, 401);
  EXPECT_EQ(me_status(session), 401);
  EXPECT_EQ(me_status(kept), 200);
  // Logging out twice, or with nothing, is not an error.
  EXPECT_EQ(call("POST", "/auth/logout", Json{{"refresh_token", session["refresh_token"]}}).status, 204);
  EXPECT_EQ(call("POST", "/auth/logout").status, 204);
}

TEST_F(SessionTest, LogoutWithOnlyTheAccessTokenEndsItsSession) {
  auto session = sign_in("admin@dunvelo.test");
  // No refresh token is sent, so the session has to be found from the bearer token; the next line
  // checks that its refresh token died with it.
  EXPECT_EQ(call("POST", "/auth/logout", {}, bearer(session)).status, 204);
  EXPECT_EQ(refresh(session["refresh_token"]).status, 401);
}

TEST_F(SessionTest, BrowsersKeepTheRefreshTokenInAnHttpOnlyCookie) {
  auto login = call("POST", "/auth/login", Json{{"email", "admin@dunvelo.test"}, {"password", demo_password}});
  const auto cookie = login.header("Set-Cookie");
  const auto token = login.body["data"]["refresh_token"].get<std::string>();
  // Including the semicolon makes this compare the whole cookie value, not just its start.
  EXPECT_TRUE(cookie.starts_with("dv_refresh=" + token + ";")) << cookie;
  for (const char* attribute : {"; Path=/api/v1/auth", "; HttpOnly", "; SameSite=Strict"})
    EXPECT_NE(cookie.find(attribute), std::string::npos) << attribute;
  EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "plain http in tests";

  // An empty body falls back to the cookie, and the renewal sets the next
  // one in the cookie only: a page's scripts must not read it in the body.
  auto renewed = call("POST", "/auth/refresh", {}, {{"Cookie", "other=1; dv_refresh=" + token}});
  ASSERT_EQ(renewed.status, 200) << renewed.body.dump();
  EXPECT_TRUE(renewed.body["data"].contains("access_token"));
  EXPECT_FALSE(renewed.body["data"].contains("refresh_token")) << renewed.body.dump();
  const auto renewed_cookie = renewed.header("Set-Cookie");
  ASSERT_TRUE(renewed_cookie.starts_with("dv_refresh=")) << renewed_cookie;
  // The prefix "dv_refresh=" is 11 characters long. For "dv_refresh=abc; Path" the semicolon is at
  // 14, so 14 - 11 = 3 characters are taken, giving "abc".
  const auto next = renewed_cookie.substr(11, renewed_cookie.find(';') - 11);
  EXPECT_NE(next, token);

  // An empty token in the body counts as none, so the cookie decides which session ends.
  auto logout = call("POST", "/auth/logout", Json{{"refresh_token", ""}}, {{"Cookie", "dv_refresh=" + next}});
  EXPECT_EQ(logout.status, 204);
  EXPECT_TRUE(logout.header("Set-Cookie").starts_with("dv_refresh=;"));
  // An empty value with Max-Age=0 makes the browser drop the cookie.
  EXPECT_NE(logout.header("Set-Cookie").find("Max-Age=0"), std::string::npos);
  EXPECT_EQ(refresh(next).status, 401);
}

// Two windows renewing with one token at once: one gets the next tokens; the
// other presents a token that is by then replaced, which ends the session.
TEST_F(SessionTest, ARefreshTokenSentTwiceAtOnceHasOneWinnerAndThenEndsTheSession) {
  const auto token = sign_in("employee@dunvelo.test")["refresh_token"].get<std::string>();
  // Sized up front: each thread writes to its own element by reference, so the vector must not
  // grow while they run and needs no lock.
  std::vector<Answer> answers(8);
  std::vector<std::thread> windows;
  for (auto& answer : answers) windows.emplace_back([&] { answer = refresh(token); });
  // All threads must finish before the answers are read.
  for (auto& window : windows) window.join();

  std::vector<Json> winners;
  for (const auto& answer : answers) {
    if (answer.status == 200) {
      winners.push_back(answer.body["data"]);
    } else {
      EXPECT_EQ(answer.status, 401);
    }
  }
  // Exactly one of the eight calls may renew; the other seven were checked as 401 above.
  ASSERT_EQ(winners.size(), 1u);
  // Even the winner's new tokens are dead, because the late calls counted as reuse of a replaced
  // token.
  EXPECT_EQ(refresh(winners[0]["refresh_token"]).status, 401);
  EXPECT_EQ(me_status(winners[0]), 401);
}

TEST_F(SessionTest, EndedAndExpiredSessionsAreRemovedAtTheNextSignIn) {
  const auto session_of = [&](const Json& login_result) {
    // Looks the session up by the token's hash, since the token itself is not in the table.
    auto row = db()->query("SELECT session_id FROM refresh_tokens WHERE hash = ?",
                           auth::token_hash(login_result["refresh_token"].get<std::string>()));
    return row.step() ? row.text(0) : std::string();
  };
  auto ended = sign_in("employee@dunvelo.test");
  // Read before the logout, while the token's row is sure to be there.
  const auto ended_id = session_of(ended);
  ASSERT_EQ(call("POST", "/auth/logout", Json{{"refresh_token", ended["refresh_token"]}}).status, 204);
  const auto expired_id = session_of(sign_in("employee@dunvelo.test"));
  // Moves the token's expiry and the session's start back to the epoch, so the session looks long
  // over without any waiting.
  db()->run("UPDATE refresh_tokens SET expires_at = 0 WHERE session_id = ?", expired_id);
  db()->run("UPDATE sessions SET created_at = 0 WHERE id = ?", expired_id);
  const auto live_id = session_of(sign_in("employee@dunvelo.test"));

  // A sign-in by another account must leave the employee's live session in place.
  sign_in("admin@dunvelo.test");
  const auto exists = [&](const std::string& id) {
    return db()->query("SELECT 1 FROM sessions WHERE id = ?", id).step();
  };
  EXPECT_FALSE(exists(ended_id));
  EXPECT_FALSE(exists(expired_id));
  EXPECT_TRUE(exists(live_id));
}

class SecureOriginTest : public ApiTest {
  // An https origin is what turns on the cookie's Secure attribute, which is absent under the
  // plain fixture.
  void configure(http::Config& config) override { config.public_origin = "https://staff.dunvelo.example"; }
};

TEST_F(SecureOriginTest, BehindHttpsTheCookieIsSecure) {
  auto login = call("POST", "/auth/login", Json{{"email", "admin@dunvelo.test"}, {"password", demo_password}});
  EXPECT_NE(login.header("Set-Cookie").find("; Secure"), std::string::npos);
}

TEST_F(SessionTest, AnExpiredAccessTokenIs401AndTheRefreshTokenStillRenews) {
  auto session = sign_in("employee@dunvelo.test");
  // Ages the access tokens only. The session and its refresh token stay valid, so the answer is
  // UNAUTHENTICATED rather than SESSION_EXPIRED, and renewing still works.
  db()->run("UPDATE access_tokens SET expires_at = 0");
  auto answer = call("GET", "/me", {}, bearer(session));
  EXPECT_EQ(answer.status, 401);
  EXPECT_EQ(answer.error_code(), "UNAUTHENTICATED");
  auto renewed = refresh(session["refresh_token"]);
  ASSERT_EQ(renewed.status, 200);
  EXPECT_EQ(me_status(renewed.body["data"]), 200);
}

TEST_F(SessionTest, AccessTokensLiveFifteenMinutes) {
  sign_in("employee@dunvelo.test");
  auto row = db()->query("SELECT expires_at - strftime('%s', 'now') FROM access_tokens");
  ASSERT_TRUE(row.step());
  // Both times are in Unix seconds, so the difference should be 900; the margin of 5 allows for a
  // second ticking over between sign-in and query.
  EXPECT_NEAR(row.integer(0), 15 * 60, 5);
}

TEST_F(SessionTest, TokensAreStoredOnlyAsHashes) {
  auto session = sign_in("employee@dunvelo.test");
  for (const char* table : {"access_tokens", "refresh_tokens"}) {
    auto rows = db()->query(std::string("SELECT hash FROM ") + table);
    while (rows.step()) {
      // Every row is compared with both tokens, so a raw token stored in the wrong table would be
      // noticed too.
      EXPECT_NE(rows.text(0), session["access_token"]);
      EXPECT_NE(rows.text(0), session["refresh_token"]);
    }
  }
}

}  // namespace
}  // namespace dv::test

// POST /auth/login: passwords, the second step, throttling, bad input.
#include "harness.hpp"

#include <set>
#include <thread>
#include <vector>

#include "auth/secrets.hpp"
#include "auth/totp.hpp"

namespace dv::test {
namespace {

// Fixture for the login tests. login() posts whatever body it is given and returns the raw answer,
// so refusals can be examined as well; at_once() does the same from many threads to test the
// limits under load.
class SignInTest : public ApiTest {
 protected:
  Answer login(const Json& body, const httplib::Headers& headers = {}) {
    return call("POST", "/auth/login", body, headers);
  }
  // The statuses of `count` sign-ins with this body sent at once.
  std::multiset<int> at_once(int count, const Json& body) {
    // Sized in full before a thread starts. Each thread then writes to its own element, which
    // needs no lock, and the vector does not move while they run.
    std::vector<int> statuses(count);
    std::vector<std::thread> clients;
    for (auto& status : statuses) clients.emplace_back([&] { status = login(body).status; });
    // All threads must have finished before the statuses are read, and before the locals they
    // refer to go away.
    for (auto& client : clients) client.join();
    return {statuses.begin(), statuses.end()};
  }
};

// Signing in works for pending and unverified accounts too. Their state is told in the user record
// and does not lead to a refusal here.
TEST_F(SignInTest, AnswersTokensAndTheUserRecordForEveryRoleAndState) {
  for (const char* email : {"admin@dunvelo.test", "employee@dunvelo.test", "pending@dunvelo.test",
                            "unverified@dunvelo.test", "company@dunvelo.test", "driver@dunvelo.test"}) {
    SCOPED_TRACE(email);
    auto result = sign_in(email);
    // Six bits to a character make 43 the smallest length that holds 256 bits: 42 characters carry
    // 252 and 43 carry 258.
    EXPECT_EQ(result["access_token"].get<std::string>().size(), 43u);  // 256 bits
    EXPECT_EQ(result["refresh_token"].get<std::string>().size(), 43u);
    const auto& user = result["user"];
    EXPECT_EQ(user["email"], email);
    EXPECT_EQ(user["id"].get<std::string>().size(), 26u);
    for (const char* member :
         {"name", "phone", "role", "organization_type", "status", "status_reason", "email_verified", "two_step"})
      EXPECT_TRUE(user.contains(member)) << member;
    // The record goes to the browser, so the stored hash and the two-step key must be absent
    // altogether, not merely empty.
    EXPECT_FALSE(user.contains("password_hash"));
    EXPECT_FALSE(user.contains("two_step_key"));
  }
  auto company = sign_in("company@dunvelo.test")["user"];
  EXPECT_EQ(company["role"], "organization");
  EXPECT_EQ(company["organization_type"], "company");
  EXPECT_EQ(sign_in("pending@dunvelo.test")["user"]["status"], "pending");
  EXPECT_EQ(sign_in("unverified@dunvelo.test")["user"]["email_verified"], false);
}

TEST_F(SignInTest, TheEmailIsMatchedWhateverItsCaseAndSpaces) {
  auto answer = login({{"email", "  Admin@Dunvelo.TEST "}, {"password", demo_password}});
  EXPECT_EQ(answer.status, 200) << answer.body.dump();
}

// An unknown address must not be told apart from a wrong password, or the form could be used to
// find out who has an account. English is asked for because the message text is compared.
TEST_F(SignInTest, WrongPasswordsAndUnknownAddressesGetTheSameAnswer) {
  auto wrong = login({{"email", "admin@dunvelo.test"}, {"password", "not-the-password"}}, {{"Accept-Language", "en"}});
  auto unknown = login({{"email", "nobody@dunvelo.test"}, {"password", demo_password}}, {{"Accept-Language", "en"}});
  for (const auto& answer : {wrong, unknown}) {
    EXPECT_EQ(answer.status, 422);
    EXPECT_EQ(answer.error_code(), "BAD_CREDENTIALS");
    EXPECT_EQ(answer.body["error"]["message"], "The email or password is not correct.");
  }
  // The complete bodies are compared, so an extra member in one of them would fail as well.
  EXPECT_EQ(wrong.body, unknown.body);
}

TEST_F(SignInTest, BadBodiesAreRefusedWithFieldErrors) {
  auto missing = login(Json::object());
  EXPECT_EQ(missing.status, 422);
  EXPECT_EQ(missing.error_code(), "VALIDATION");
  EXPECT_TRUE(missing.body["error"]["fields"].contains("email"));
  EXPECT_TRUE(missing.body["error"]["fields"].contains("password"));

  // Sent as raw text, since a Json value could not produce a body that is cut off. Unreadable JSON
  // is a 400, while readable JSON with missing members is a 422.
  auto malformed = raw("POST", "/auth/login", "{\"email\": ", "application/json", {{"Accept-Language", "en"}});
  EXPECT_EQ(malformed.status, 400);
  EXPECT_EQ(malformed.error_code(), "BAD_JSON");
  EXPECT_EQ(malformed.body["error"]["message"], "The request body could not be read. It must be valid JSON.");
}

TEST_F(SignInTest, TwoStepAccountsNeedTheCodeOfTheirApp) {
  ASSERT_FALSE(admin2fa_key().empty()) << "the seed prints the key";
  const Json credentials = {{"email", "admin2fa@dunvelo.test"}, {"password", demo_password}};

  auto no_code = login(credentials);
  EXPECT_EQ(no_code.status, 422);
  EXPECT_EQ(no_code.error_code(), "CODE_REQUIRED");
  EXPECT_EQ(no_code.body["error"]["fields"]["code"], "required");
  // The right password alone must yield no tokens, not even beside the error.
  EXPECT_FALSE(no_code.body.contains("data"));

  auto with = [&](const std::string& code) {
    auto body = credentials;
    body["code"] = code;
    return login(body);
  };
  // One moment is kept for all codes, so the distances of 30 and 120 seconds below are measured
  // from the same point.
  const auto now = auth::unix_now();
  const auto current = auth::totp_code(admin2fa_key(), now);
  // Picks a code that is certain to differ from the current one: 000000 normally, or 111111 if the
  // app happens to show 000000.
  const auto wrong = current == "000000" ? "111111" : "000000";
  auto bad = with(wrong);
  EXPECT_EQ(bad.status, 422);
  EXPECT_EQ(bad.error_code(), "BAD_CODE");
  EXPECT_EQ(bad.body["error"]["fields"]["code"], "wrong");

  EXPECT_EQ(with(auth::totp_code(admin2fa_key(), now - 30)).status, 200) << "one step of drift";
  EXPECT_EQ(with(auth::totp_code(admin2fa_key(), now - 120)).error_code(), "BAD_CODE") << "too old";
  // Spaces around the code are accepted, as they easily come along when it is pasted.
  auto good = with(" " + current + " ");
  ASSERT_EQ(good.status, 200) << good.body.dump();
  EXPECT_EQ(good.body["data"]["user"]["two_step"], true);
}

// The second request is identical to the first and may arrive while the code is still current, so
// it must be refused for having been used, not for its age.
TEST_F(SignInTest, ACodeSignsInOnlyOnce) {
  const auto code = auth::totp_code(admin2fa_key(), auth::unix_now());
  const Json body = {{"email", "admin2fa@dunvelo.test"}, {"password", demo_password}, {"code", code}};
  EXPECT_EQ(login(body).status, 200);
  auto replayed = login(body);
  EXPECT_EQ(replayed.status, 422);
  EXPECT_EQ(replayed.error_code(), "BAD_CODE");
}

TEST_F(SignInTest, RepeatedFailuresForOneAccountAreThrottledWithAClearError) {
  const Json wrong = {{"email", "employee@dunvelo.test"}, {"password", "guess"}};
  // Five failures are still answered as wrong passwords. The sixth attempt is the first to be
  // throttled.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(login(wrong).status, 422);
  auto throttled = login(wrong, {{"Accept-Language", "en"}});
  EXPECT_EQ(throttled.status, 429);
  EXPECT_EQ(throttled.error_code(), "TOO_MANY_ATTEMPTS");
  EXPECT_EQ(throttled.body["error"]["message"], "Too many attempts. Try again in 15 minutes.");
  EXPECT_FALSE(throttled.header("Retry-After").empty());
  // Sent without a language, which shows that Arabic is the default for messages.
  auto arabic = login(wrong);
  EXPECT_EQ(arabic.body["error"]["message"], "محاولات كثيرة جدًا. حاول مرة أخرى بعد 15 دقيقة.");

  // Even the right password waits, or guessing would go on unhindered.
  EXPECT_EQ(login({{"email", "employee@dunvelo.test"}, {"password", demo_password}}).status, 429);
  // Other accounts are not locked out by it.
  EXPECT_EQ(login({{"email", "admin@dunvelo.test"}, {"password", demo_password}}).status, 200);
}

// Each address fails just once, so the limit of five per account is never reached. What stops the
// last request, right password included, is the count of failures from this client.
TEST_F(SignInTest, ManyAddressesTriedFromOneClientAreThrottledToo) {
  for (int i = 0; i < 20; ++i)
    login({{"email", "someone" + std::to_string(i) + "@dunvelo.test"}, {"password", "guess"}});
  EXPECT_EQ(login({{"email", "admin@dunvelo.test"}, {"password", demo_password}}).status, 429);
}

// Four failures, a success and four more make eight failures. Without the reset the sixth would be
// answered with 429; with it the second group counts from zero and stays below the limit of five.
TEST_F(SignInTest, ASuccessForgetsEarlierFailures) {
  const Json wrong = {{"email", "employee@dunvelo.test"}, {"password", "guess"}};
  for (int i = 0; i < 4; ++i) login(wrong);
  sign_in("employee@dunvelo.test");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(login(wrong).status, 422);
}

// Guesses sent together must not all pass the limit while the first are
// still being checked.
TEST_F(SignInTest, WrongPasswordsSentAtOnceGetNoMoreChecksThanTheLimit) {
  // A slow hash keeps the first checks running while the other requests arrive, so they really do
  // overlap.
  use_costly_hash("employee@dunvelo.test");
  const auto statuses = at_once(40, {{"email", "employee@dunvelo.test"}, {"password", "guess"}});
  EXPECT_LE(statuses.count(422), 5u) << "passwords actually checked";
  // Rules out any third outcome, such as a server error or a request that got no answer.
  EXPECT_EQ(statuses.count(422) + statuses.count(429), 40u);
}

// One client must not tie up the server's workers with password hashing,
// even with the right password.
TEST_F(SignInTest, CorrectSignInsSentAtOnceAreCheckedOneAtATimePerAccount) {
  use_costly_hash("employee@dunvelo.test");
  const auto statuses = at_once(16, {{"email", "employee@dunvelo.test"}, {"password", demo_password}});
  EXPECT_GE(statuses.count(200), 1u);
  // At least one must succeed and at least one be turned away. The exact split depends on timing,
  // so it is not fixed.
  EXPECT_GE(statuses.count(429), 1u) << "the ones that would wait for the hash are refused at once";
  EXPECT_EQ(statuses.count(200) + statuses.count(429), 16u);

  // A refused request must leave no session behind, so the rows in the database have to match the
  // number of successful answers.
  auto sessions = db()->query(
      "SELECT count(*) FROM sessions s JOIN users u ON u.id = s.user_id WHERE u.email = 'employee@dunvelo.test'");
  sessions.step();
  EXPECT_EQ(sessions.integer(0), static_cast<std::int64_t>(statuses.count(200)));
}

TEST_F(SignInTest, SignInsFromOneClientAreLimitedEvenWhenCorrect) {
  const Json right = {{"email", "employee@dunvelo.test"}, {"password", demo_password}};
  // Sent one after another, because simultaneous sign-ins to one account are turned away for
  // another reason. Sixty pass and the next one does not, although its password is right.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(login(right).status, 200) << "sign-in " << i;
  auto refused = login(right);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.error_code(), "TOO_MANY_ATTEMPTS");
}

}  // namespace
}  // namespace dv::test

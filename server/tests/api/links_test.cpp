// E-mailed links: password reset and address confirmation, read from the outbox.
#include "harness.hpp"

#include <set>

namespace dv::test {
namespace {

// Drives the link endpoints as a mail reader would: ask for a mail, take the token from the
// outbox, send it back. The token has to come from the mail, since the database does not hold it
// in plain form.
class LinksTest : public ApiTest {
 protected:
  // The request answers 204 even when no mail goes out, so the token is then that of an older
  // mail, or "" if there is none.
  std::string reset_token(const std::string& email) {
    EXPECT_EQ(call("POST", "/auth/password/forgot", Json{{"email", email}}).status, 204);
    return link_token(last_mail_body(email));
  }
  Answer reset(const std::string& token, const std::string& password = "Brand-new-pass-1") {
    return call("POST", "/auth/password/reset", Json{{"token", token}, {"password", password}});
  }
  Answer verify(const std::string& token) { return call("POST", "/auth/email/verify", Json{{"token", token}}); }
};

// Equal statuses keep a caller from learning who has an account; only the outbox shows the
// difference. A malformed address may be refused openly, as that says nothing about accounts.
TEST_F(LinksTest, ForgotAnswersAlikeWhetherOrNotTheAccountExists) {
  auto known = call("POST", "/auth/password/forgot", Json{{"email", "admin@dunvelo.test"}});
  auto unknown = call("POST", "/auth/password/forgot", Json{{"email", "nobody@dunvelo.test"}});
  EXPECT_EQ(known.status, 204);
  EXPECT_EQ(unknown.status, 204);
  EXPECT_EQ(last_mail_body("nobody@dunvelo.test"), "");
  EXPECT_EQ(call("POST", "/auth/password/forgot", Json{{"email", "not an address"}}).status, 422);
}

// The two accounts differ in language: the admin's link must lead to the /ar/ page and the
// company's to the /en/ page.
TEST_F(LinksTest, ResetMailIsInTheAccountsLanguageWithAConsoleLink) {
  reset_token("admin@dunvelo.test");
  {
    auto row = db()->query("SELECT subject, body FROM outbox WHERE to_email = 'admin@dunvelo.test'");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.text(0), "عيّن كلمة مرور جديدة في دنفيلو");
    EXPECT_NE(row.text(1).find("http://127.0.0.1:8787/#/ar/reset-password#"), std::string::npos) << row.text(1);
  }  // a statement left open would keep this connection on its snapshot

  reset_token("company@dunvelo.test");
  EXPECT_NE(last_mail_body("company@dunvelo.test").find("/#/en/reset-password#"), std::string::npos);
}

TEST_F(LinksTest, AResetLinkSetsThePasswordOnceAndEndsEverySession) {
  auto session = sign_in("employee@dunvelo.test");
  const auto token = reset_token("employee@dunvelo.test");
  // link_token gives "" when the mail holds no link, so this stops the test before the steps below
  // run on a useless token.
  ASSERT_EQ(token.size(), 43u);

  EXPECT_EQ(reset(token).status, 204);
  EXPECT_EQ(call("GET", "/me", {}, bearer(session)).status, 401);
  sign_in("employee@dunvelo.test", "Brand-new-pass-1");

  // The second try carries a different password, so the sign-in after it proves that the refused
  // link left the first new password in place.
  auto again = reset(token, "Third-password-3");
  EXPECT_EQ(again.status, 422);
  EXPECT_EQ(again.error_code(), "LINK_INVALID");
  sign_in("employee@dunvelo.test", "Brand-new-pass-1");
}

// The wrong passwords come first to trip the throttle; if the reset did not clear it, the sign-in
// at the end would be refused despite the right password.
TEST_F(LinksTest, AResetLiftsTheSignInThrottleOfTheAccount) {
  for (int i = 0; i < 5; ++i)
    call("POST", "/auth/login", Json{{"email", "employee@dunvelo.test"}, {"password", "forgotten"}});
  EXPECT_EQ(reset(reset_token("employee@dunvelo.test")).status, 204);
  sign_in("employee@dunvelo.test", "Brand-new-pass-1");
}

TEST_F(LinksTest, ExpiredForeignOrMadeUpLinksAreRefused) {
  const auto expired = reset_token("employee@dunvelo.test");
  // Expires every link issued so far. The links requested further down are newer and keep their
  // own expiry, so they are refused for their purpose and not their age.
  db()->run("UPDATE email_links SET expires_at = 0");
  EXPECT_EQ(reset(expired).error_code(), "LINK_INVALID");

  // A reset link does not confirm an address, nor the other way round.
  EXPECT_EQ(verify(reset_token("admin@dunvelo.test")).error_code(), "LINK_INVALID");
  auto unverified = sign_in("unverified@dunvelo.test");
  call("POST", "/me/email/resend", {}, bearer(unverified));
  EXPECT_EQ(reset(link_token(last_mail_body("unverified@dunvelo.test"))).error_code(), "LINK_INVALID");
  EXPECT_EQ(reset("made-up-token").error_code(), "LINK_INVALID");

  auto empty = verify("");
  EXPECT_EQ(empty.status, 422);
  EXPECT_EQ(empty.error_code(), "LINK_INVALID");
}

// Unlike a password reset, confirming leaves the session alive: the same token still reads /me
// afterwards.
TEST_F(LinksTest, AConfirmationLinkConfirmsTheAddressOnce) {
  auto session = sign_in("unverified@dunvelo.test");
  call("POST", "/me/email/resend", {}, bearer(session));
  const auto token = link_token(last_mail_body("unverified@dunvelo.test"));
  EXPECT_EQ(verify(token).status, 204);
  EXPECT_EQ(call("GET", "/me", {}, bearer(session)).body["data"]["email_verified"], true);
  EXPECT_EQ(verify(token).error_code(), "LINK_INVALID");
}

TEST_F(LinksTest, AConfirmationThatFailsLeavesTheLinkUsable) {
  auto session = sign_in("unverified@dunvelo.test");
  call("POST", "/me/email/resend", {}, bearer(session));
  const auto token = link_token(last_mail_body("unverified@dunvelo.test"));
  // The trigger makes the write to the users row fail midway through confirming. RAISE(FAIL) does
  // not roll back the transaction, so if the link was already marked as used, the server has to
  // undo that itself.
  db()->execute_script(
      "CREATE TRIGGER refuse_confirming BEFORE UPDATE OF email_verified ON users BEGIN SELECT RAISE(FAIL, 'down'); "
      "END");
  EXPECT_EQ(verify(token).status, 500);
  db()->execute_script("DROP TRIGGER refuse_confirming");
  EXPECT_EQ(verify(token).status, 204) << "the failed attempt did not spend the link";
  EXPECT_EQ(call("GET", "/me", {}, bearer(session)).body["data"]["email_verified"], true);
}

TEST_F(LinksTest, ALinkForAnEarlierAddressNoLongerConfirms) {
  auto session = sign_in("unverified@dunvelo.test");
  call("POST", "/me/email/resend", {}, bearer(session));
  const auto old_link = link_token(last_mail_body("unverified@dunvelo.test"));
  // Saving a new address mails a link to it. The old link has been neither used nor expired, so
  // only the change of address can make it invalid.
  call("PATCH", "/me", Json{{"email", "hiba@dunvelo.test"}}, bearer(session));
  EXPECT_EQ(verify(old_link).error_code(), "LINK_INVALID");
  EXPECT_EQ(verify(link_token(last_mail_body("hiba@dunvelo.test"))).status, 204);
}

// Past five links the two endpoints differ: the public one still answers 204 but sends nothing,
// while the signed-in one says 429.
TEST_F(LinksTest, AnInboxCannotBeFloodedWithLinks) {
  for (int i = 0; i < 5; ++i) reset_token("admin@dunvelo.test");
  EXPECT_EQ(call("POST", "/auth/password/forgot", Json{{"email", "admin@dunvelo.test"}}).status, 204);
  auto count = db()->query("SELECT count(*) FROM outbox WHERE to_email = 'admin@dunvelo.test'");
  count.step();
  EXPECT_EQ(count.integer(0), 5);

  auto session = sign_in("unverified@dunvelo.test");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(call("POST", "/me/email/resend", {}, bearer(session)).status, 204);
  auto refused = call("POST", "/me/email/resend", {}, bearer(session));
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.error_code(), "TOO_MANY_ATTEMPTS");
}

// Nobody has shown that an unconfirmed address is theirs.
TEST_F(LinksTest, ResetLinksGoOnlyToConfirmedAddresses) {
  // Answers 204 as for any other address, so the missing mail shows only in the outbox.
  EXPECT_EQ(call("POST", "/auth/password/forgot", Json{{"email", "unverified@dunvelo.test"}}).status, 204);
  EXPECT_EQ(mail_count("unverified@dunvelo.test"), 0);
}

// Using one link must also end its unused siblings, and so must a password change made while
// signed in. Otherwise an old mail could still replace the newer password.
TEST_F(LinksTest, EveryOutstandingResetLinkDiesWithThePasswordItWasFor) {
  const auto first = reset_token("employee@dunvelo.test");
  const auto second = reset_token("employee@dunvelo.test");
  ASSERT_EQ(reset(first).status, 204);
  EXPECT_EQ(reset(second, "Third-password-3").error_code(), "LINK_INVALID") << "after a reset";

  // Requested before the password change, so that it is outstanding when the change happens.
  const auto third = reset_token("employee@dunvelo.test");
  auto changed =
      call("POST", "/me/password", Json{{"current_password", "Brand-new-pass-1"}, {"password", "Another-pass-99"}},
           bearer(sign_in("employee@dunvelo.test", "Brand-new-pass-1")));
  ASSERT_EQ(changed.status, 200) << changed.body.dump();
  EXPECT_EQ(reset(third, "Third-password-3").error_code(), "LINK_INVALID") << "after a password change";
  sign_in("employee@dunvelo.test", "Another-pass-99");
}

// Saving the profile with a new address mails a link, so it shares the
// hourly limit of sending the link again.
TEST_F(LinksTest, ProfileSavesMailNoMoreConfirmationLinksThanTheHourlyLimit) {
  auto session = sign_in("employee@dunvelo.test");
  std::multiset<int> statuses;
  // Every save uses a different address, so the limit has to count per account: a count per
  // address would let all 20 through.
  for (int i = 0; i < 20; ++i) {
    auto answer = call("PATCH", "/me", Json{{"email", "new" + std::to_string(i) + "@dunvelo.test"}}, bearer(session));
    statuses.insert(answer.status);
    if (answer.status != 200) {
      EXPECT_EQ(answer.error_code(), "TOO_MANY_ATTEMPTS");
    }
  }
  EXPECT_EQ(statuses.count(200), 5u);
  EXPECT_EQ(statuses.count(429), 15u);
  // The pattern gathers the mails to all the new addresses at once. Five must match the five
  // accepted saves, showing that refused ones mailed nothing.
  auto links = db()->query("SELECT count(*) FROM outbox WHERE to_email LIKE 'new%' AND body LIKE '%/verify-email#%'");
  links.step();
  EXPECT_EQ(links.integer(0), 5);
  EXPECT_EQ(call("POST", "/me/email/resend", {}, bearer(session)).status, 429) << "one limit for both";
}

TEST_F(LinksTest, LinksAreStoredOnlyAsHashes) {
  const auto token = reset_token("admin@dunvelo.test");
  // Looks up the mailed token as it stands; a row found here would mean the hash column holds the
  // plain token.
  EXPECT_FALSE(db()->query("SELECT 1 FROM email_links WHERE hash = ?", token).step());
}

}  // namespace
}  // namespace dv::test

// Changing the account's e-mail address: the new address must confirm it,
// the old one hears of it, and until then the account keeps the old one.
#include "harness.hpp"

namespace dv::test {
namespace {

// The helpers hand back the whole answer instead of checking it, so a test can expect a refusal as
// easily as a success.
class EmailChangeTest : public ApiTest {
 protected:
  // Sends only the new address with the session's access token. No password goes along, which is
  // why a session alone can start a change but must not be able to finish one.
  Answer change(const Json& session, const std::string& email) {
    return call("PATCH", "/me", Json{{"email", email}}, bearer(session));
  }
  // No bearer header is sent: the token out of the mail is all the endpoint needs, whoever is
  // signed in.
  Answer verify(const std::string& token) { return call("POST", "/auth/email/verify", Json{{"token", token}}); }
  // Shows which address the account answers to. With the password held constant, 200 means the
  // address is an account's current one and 422 means it is not.
  Answer login(const std::string& email) {
    return call("POST", "/auth/login", Json{{"email", email}, {"password", demo_password}});
  }
};

TEST_F(EmailChangeTest, ANewAddressTakesEffectOnlyOnceConfirmedFromIt) {
  auto session = sign_in("employee@dunvelo.test");
  auto answer = change(session, "hiba@dunvelo.test");
  ASSERT_EQ(answer.status, 200) << answer.body.dump();
  const auto& user = answer.body["data"];
  EXPECT_EQ(user["email"], "employee@dunvelo.test");
  EXPECT_EQ(user["email_verified"], true);
  EXPECT_EQ(user["pending_email"], "hiba@dunvelo.test");

  // Two mails go out for one change. This one, to the old address, must name the new address but
  // hold no link, so link_token finds nothing in it.
  const auto notice = last_mail_body("employee@dunvelo.test");
  EXPECT_NE(notice.find("hiba@dunvelo.test"), std::string::npos) << notice;
  EXPECT_EQ(link_token(notice), "") << "the old address gets no link to the new one";
  EXPECT_EQ(login("hiba@dunvelo.test").status, 422);
  EXPECT_EQ(login("employee@dunvelo.test").status, 200);

  ASSERT_EQ(verify(link_token(last_mail_body("hiba@dunvelo.test"))).status, 204);
  // The session opened under the old address goes on working after the change, so confirming does
  // not sign the user out.
  const auto confirmed = call("GET", "/me", {}, bearer(session)).body["data"];
  EXPECT_EQ(confirmed["email"], "hiba@dunvelo.test");
  EXPECT_EQ(confirmed["email_verified"], true);
  EXPECT_EQ(confirmed["pending_email"], nullptr);
  EXPECT_EQ(login("hiba@dunvelo.test").status, 200);
  EXPECT_EQ(login("employee@dunvelo.test").status, 422);
}

// An access token in the wrong hands must not be enough to move the account
// to another mailbox and reset the password from there.
TEST_F(EmailChangeTest, AStolenSessionCannotQuietlyMoveTheAccountToAnotherMailbox) {
  auto stolen = sign_in("employee@dunvelo.test");
  ASSERT_EQ(change(stolen, "thief@dunvelo.test").status, 200);
  // Read the link now, while it is still good. The test needs it again after the password change
  // to show that it has died.
  const auto pending_link = link_token(last_mail_body("thief@dunvelo.test"));
  // The endpoint answers 204 although no account has this address confirmed, so the status tells
  // nothing. The mail count below is the real check.
  EXPECT_EQ(call("POST", "/auth/password/forgot", Json{{"email", "thief@dunvelo.test"}}).status, 204);
  EXPECT_EQ(mail_count("thief@dunvelo.test"), 1) << "only the confirmation link, no reset link";
  EXPECT_EQ(mail_count("employee@dunvelo.test"), 1) << "the owner is told";

  // The owner answers the notice by changing the password: the change dies with it.
  auto owner = sign_in("employee@dunvelo.test");
  ASSERT_EQ(call("POST", "/me/password", Json{{"current_password", demo_password}, {"password", "Another-pass-99"}},
                 bearer(owner))
                .status,
            200);
  // Changing the password drops the waiting address, so a link that was valid a moment ago now
  // fails.
  EXPECT_EQ(verify(pending_link).error_code(), "LINK_INVALID");
  EXPECT_EQ(call("GET", "/me", {}, bearer(stolen)).status, 401);
  // Read from the table itself, because the stolen session no longer gets an answer from /me.
  auto row = db()->query("SELECT email, pending_email FROM users WHERE id = ?", owner["user"]["id"].get<std::string>());
  ASSERT_TRUE(row.step());
  EXPECT_EQ(row.text(0), "employee@dunvelo.test");
  EXPECT_TRUE(row.is_null(1));
}

TEST_F(EmailChangeTest, ALinkConfirmsOnlyTheAddressItWasSentTo) {
  auto session = sign_in("employee@dunvelo.test");
  ASSERT_EQ(change(session, "first@dunvelo.test").status, 200);
  const auto first = link_token(last_mail_body("first@dunvelo.test"));
  ASSERT_EQ(change(session, "second@dunvelo.test").status, 200);
  EXPECT_EQ(verify(first).error_code(), "LINK_INVALID") << "a later change voids the earlier link";
  EXPECT_EQ(call("GET", "/me", {}, bearer(session)).body["data"]["email"], "employee@dunvelo.test");

  // Saving the form again with the waiting address sends nothing new.
  ASSERT_EQ(change(session, "second@dunvelo.test").status, 200);
  // The count stays at one and the first link to this address still confirms on the next line, so
  // repeating a waiting change neither mails again nor voids the link.
  EXPECT_EQ(mail_count("second@dunvelo.test"), 1);
  EXPECT_EQ(verify(link_token(last_mail_body("second@dunvelo.test"))).status, 204);
  EXPECT_EQ(call("GET", "/me", {}, bearer(session)).body["data"]["email"], "second@dunvelo.test");
}

TEST_F(EmailChangeTest, SendingTheLinkAgainGoesToTheWaitingAddress) {
  auto session = sign_in("employee@dunvelo.test");
  ASSERT_EQ(change(session, "hiba@dunvelo.test").status, 200);
  EXPECT_EQ(call("POST", "/me/email/resend", {}, bearer(session)).status, 204);
  // One mail from the change and one from the resend. last_mail_body then picks the newer link for
  // the confirmation.
  EXPECT_EQ(mail_count("hiba@dunvelo.test"), 2);
  EXPECT_EQ(verify(link_token(last_mail_body("hiba@dunvelo.test"))).status, 204);
}

TEST_F(EmailChangeTest, AnAddressAnotherAccountConfirmedFirstIsNotTakenOver) {
  auto employee = sign_in("employee@dunvelo.test");
  auto org = sign_in("org@dunvelo.test");
  ASSERT_EQ(change(employee, "wanted@dunvelo.test").status, 200);
  // Must be read before the second account asks for the same address: both links go to one
  // mailbox, and last_mail_body returns only the latest.
  const auto employees_link = link_token(last_mail_body("wanted@dunvelo.test"));
  ASSERT_EQ(change(org, "wanted@dunvelo.test").status, 200) << "a waiting change does not reserve the address";
  ASSERT_EQ(verify(link_token(last_mail_body("wanted@dunvelo.test"))).status, 204);

  // The link itself is still genuine, so the answer is a 409 conflict and not LINK_INVALID.
  // Whether the address is free is decided again at confirmation.
  auto late = verify(employees_link);
  EXPECT_EQ(late.status, 409);
  EXPECT_EQ(late.error_code(), "EMAIL_TAKEN");
  EXPECT_EQ(call("GET", "/me", {}, bearer(employee)).body["data"]["email"], "employee@dunvelo.test");
  // Once another account has confirmed the address, a new change to it is refused at the first
  // step, with no mail to wait for.
  EXPECT_EQ(change(employee, "wanted@dunvelo.test").body["error"]["fields"]["email"], "taken");
}

}  // namespace
}  // namespace dv::test

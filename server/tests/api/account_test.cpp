// The signed-in account: /me, its password, e-mail and second step.
#include "harness.hpp"

#include "auth/secrets.hpp"
#include "auth/totp.hpp"

namespace dv::test {
namespace {

// End-to-end tests of the signed-in account, run through the HTTP API. Each test signs in a demo
// account, sends requests with the session's bearer token, and checks status, error code and JSON
// body. Where an answer alone cannot prove the effect, the test reads the database, the last mail
// sent or the audit log. A password change and turning two-step on both answer with a fresh
// session, and later requests must use that one. One-time codes are computed from the key that
// set-up returns and the current clock, so a second code has to come from the next 30-second step.
class AccountTest : public ApiTest {
 protected:
  std::string code_for(const std::string& key) { return auth::totp_code(key, auth::unix_now()); }
};

// A code as an Arabic keyboard types it: ٠–٩ (U+0660...) or ۰–۹ (U+06F0...).
std::string typed_in(const std::string& code, char16_t zero) {
  // Both digit ranges lie between U+0080 and U+07FF, so each digit takes exactly two UTF-8 bytes
  // and the arithmetic below handles no other length.
  std::string out;
  for (char digit : code) {
    // For '3' with zero U+0660 this gives U+0663, which is written as the bytes D9 A3; with zero
    // U+06F0 it gives U+06F3, written as DB B3.
    const char16_t c = zero + static_cast<char16_t>(digit - '0');
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

TEST_F(AccountTest, EverySignedInAccountReadsItselfWhateverItsState) {
  EXPECT_EQ(call("GET", "/me").status, 401);
  // Accounts that are not fully active must still sign in and read themselves, so /me checks only
  // for a session and not for the account's state.
  for (const char* email : {"pending@dunvelo.test", "unverified@dunvelo.test", "driver@dunvelo.test"}) {
    auto answer = call("GET", "/me", {}, bearer(sign_in(email)));
    EXPECT_EQ(answer.status, 200) << email;
    EXPECT_EQ(answer.body["data"]["email"], email);
  }
  auto token = sign_in("admin@dunvelo.test")["access_token"].get<std::string>();
  EXPECT_EQ(call("GET", "/me", {}, {{"Authorization", "bearer " + token}}).status, 200) << "scheme in any case";
}

TEST_F(AccountTest, ProfileChangesAreSavedAndANewEmailMustBeConfirmed) {
  auto session = sign_in("employee@dunvelo.test");
  auto answer =
      call("PATCH", "/me",
           Json{{"name", "  Mohamed Elfatih  "}, {"phone", "+249 91 234 5699"}, {"email", "NEW@dunvelo.test"}},
           bearer(session));
  ASSERT_EQ(answer.status, 200) << answer.body.dump();
  // This refers into answer, which therefore has to stay in scope for the checks below.
  const auto& user = answer.body["data"];
  EXPECT_EQ(user["name"], "Mohamed Elfatih");
  // The old address stays in use until the link is followed; the new one waits in pending_email,
  // already lowercased.
  EXPECT_EQ(user["email"], "employee@dunvelo.test");
  EXPECT_EQ(user["pending_email"], "new@dunvelo.test");
  // The link goes to the new address, since following it is what proves that the mailbox belongs
  // to the user.
  EXPECT_FALSE(link_token(last_mail_body("new@dunvelo.test")).empty());
  EXPECT_EQ(call("GET", "/me", {}, bearer(session)).body["data"]["name"], "Mohamed Elfatih");

  // Keeping the same address does not unconfirm it.
  auto admin = sign_in("admin@dunvelo.test");
  auto same = call("PATCH", "/me", Json{{"email", "admin@dunvelo.test"}, {"name", "Amna"}}, bearer(admin));
  EXPECT_EQ(same.body["data"]["email_verified"], true);
  EXPECT_EQ(same.body["data"]["pending_email"], nullptr);
  // An empty body means no mail was sent to this address, so no needless confirmation went out.
  EXPECT_EQ(last_mail_body("admin@dunvelo.test"), "");
}

TEST_F(AccountTest, AnAddressOrPhoneOfAnotherAccountIsTaken) {
  auto session = sign_in("employee@dunvelo.test");
  // The capital A shows that addresses are compared without regard to case. Both fields clash, so
  // one answer must report both and not stop at the first.
  auto answer =
      call("PATCH", "/me", Json{{"email", "Admin@dunvelo.test"}, {"phone", "+249912345601"}}, bearer(session));
  EXPECT_EQ(answer.status, 422);
  EXPECT_EQ(answer.body["error"]["fields"], (Json{{"email", "taken"}, {"phone", "taken"}}));
  // A refused change saves nothing.
  EXPECT_EQ(call("GET", "/me", {}, bearer(session)).body["data"]["email"], "employee@dunvelo.test");
}

TEST_F(AccountTest, PasswordChangeEndsOtherSessionsAndStartsAFreshOne) {
  auto here = sign_in("employee@dunvelo.test");
  // A second session of the same account, to show what happens to a device that did not make the
  // change.
  auto elsewhere = sign_in("employee@dunvelo.test");

  auto wrong =
      call("POST", "/me/password", Json{{"current_password", "nope"}, {"password", "Another-pass-99"}}, bearer(here));
  EXPECT_EQ(wrong.status, 422);
  EXPECT_EQ(wrong.body["error"]["fields"]["current_password"], "wrong");

  auto changed = call("POST", "/me/password",
                      Json{{"current_password", demo_password}, {"password", "Another-pass-99"}}, bearer(here));
  ASSERT_EQ(changed.status, 200) << changed.body.dump();
  const auto& fresh = changed.body["data"];
  EXPECT_EQ(fresh["user"]["email"], "employee@dunvelo.test");
  EXPECT_EQ(call("GET", "/me", {}, bearer(fresh)).status, 200);
  EXPECT_EQ(call("GET", "/me", {}, bearer(elsewhere)).status, 401);
  // The refresh token must end together with the access token, or the other device could simply
  // fetch a new one.
  EXPECT_EQ(call("POST", "/auth/refresh", Json{{"refresh_token", elsewhere["refresh_token"]}}).status, 401);

  // The old password now fails as any wrong password does, and the new one below must work.
  EXPECT_EQ(call("POST", "/auth/login", Json{{"email", "employee@dunvelo.test"}, {"password", demo_password}}).status,
            422);
  sign_in("employee@dunvelo.test", "Another-pass-99");
}

// A stolen session must not turn the account page into a password oracle.
TEST_F(AccountTest, PasswordGuessesOnTheAccountPageAreThrottledLikeSignIns) {
  auto session = sign_in("employee@dunvelo.test");
  // Five wrong guesses are still answered as plain field errors; the requests after them meet the
  // limit.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(call("POST", "/me/password", Json{{"current_password", "guess"}, {"password", "Another-pass-99"}},
                   bearer(session))
                  .status,
              422);
  struct Case {
    const char* method;
    const char* path;
    Json body;
  };
  // Both requests carry the right password, so a 429 can only come from the limit. The guesses
  // were all made on /me/password, so the refusal of DELETE /me shows that the two share one
  // count.
  const Case cases[] = {
      {"POST", "/me/password", {{"current_password", demo_password}, {"password", "Another-pass-99"}}},
      {"DELETE", "/me", {{"password", demo_password}}},
  };
  for (const auto& c : cases) {
    auto refused = call(c.method, c.path, c.body, bearer(session));
    EXPECT_EQ(refused.status, 429) << c.path;
    EXPECT_EQ(refused.error_code(), "TOO_MANY_ATTEMPTS") << c.path;
  }
  EXPECT_EQ(call("POST", "/auth/login", Json{{"email", "employee@dunvelo.test"}, {"password", demo_password}}).status,
            429)
      << "the guesses count against signing in too";
}

TEST_F(AccountTest, ConfirmationLinksAreResentOnlyToUnconfirmedAddresses) {
  auto unverified = sign_in("unverified@dunvelo.test");
  EXPECT_EQ(call("POST", "/me/email/resend", {}, bearer(unverified)).status, 204);
  const auto mail = last_mail_body("unverified@dunvelo.test");
  EXPECT_NE(mail.find("/#/en/verify-email#"), std::string::npos) << mail;  // the account's language

  // An address that is already confirmed gets a conflict with its own code.
  auto verified = call("POST", "/me/email/resend", {}, bearer(sign_in("admin@dunvelo.test")));
  EXPECT_EQ(verified.status, 409);
  EXPECT_EQ(verified.error_code(), "ALREADY_VERIFIED");
}

TEST_F(AccountTest, DeletingNeedsThePasswordAndRemovesPersonalData) {
  auto session = sign_in("driver@dunvelo.test");
  // The id is taken first because deletion clears the address, leaving the id as the way to find
  // the row again.
  const auto id = session["user"]["id"].get<std::string>();
  auto wrong = call("DELETE", "/me", Json{{"password", "nope"}}, bearer(session));
  EXPECT_EQ(wrong.status, 422);
  EXPECT_EQ(wrong.body["error"]["fields"]["password"], "wrong");
  // A wrong password leaves both the account and the session as they were.
  EXPECT_EQ(call("GET", "/me", {}, bearer(session)).status, 200);

  auto deleted = call("DELETE", "/me", Json{{"password", demo_password}}, bearer(session));
  EXPECT_EQ(deleted.status, 204);
  EXPECT_EQ(call("GET", "/me", {}, bearer(session)).status, 401);
  EXPECT_EQ(call("POST", "/auth/login", Json{{"email", "driver@dunvelo.test"}, {"password", demo_password}}).status,
            422);
  // The row itself stays, stripped of personal data: name and password hash become empty strings,
  // while e-mail and phone become NULL.
  auto row = db()->query("SELECT name, email, phone, password_hash FROM users WHERE id = ?", id);
  ASSERT_TRUE(row.step());
  EXPECT_EQ(row.text(0), "");
  EXPECT_TRUE(row.is_null(1));
  EXPECT_TRUE(row.is_null(2));
  EXPECT_EQ(row.text(3), "");
}

// A client's bank receipts and a driver's delivery photos belong to payments
// and deliveries that others keep; the account's other uploads go.
TEST_F(AccountTest, DeletingKeepsTheReceiptsAndPhotosThatRecordsHold) {
  for (const char* email : {"org@dunvelo.test", "driver@dunvelo.test"}) {
    SCOPED_TRACE(email);
    auto session = sign_in(email);
    const auto id = session["user"]["id"].get<std::string>();
    // Counts this account's files of some purposes. The argument is pasted into the SQL as the
    // rest of the condition, so it must be a complete IN or NOT IN list; the id is bound as a
    // parameter.
    auto own_files = [&](const char* purposes) {
      auto row = db()->query(std::string("SELECT COUNT(*) FROM files WHERE owner_id = ? AND purpose ") + purposes, id);
      row.step();
      return row.integer(0);
    };
    // The count before deletion is the baseline. It must be above zero, or the comparison
    // afterwards would pass with nothing to keep.
    const auto kept_before = own_files("IN ('receipt', 'delivery_proof')");
    ASSERT_GT(kept_before, 0);  // the demo gives both some

    EXPECT_EQ(call("DELETE", "/me", Json{{"password", demo_password}}, bearer(session)).status, 204);
    EXPECT_EQ(own_files("IN ('receipt', 'delivery_proof')"), kept_before);
    EXPECT_EQ(own_files("NOT IN ('receipt', 'delivery_proof')"), 0);
  }
}

TEST_F(AccountTest, TheLastActiveAdministratorCannotDeleteItself) {
  auto admin = sign_in("admin@dunvelo.test");
  // Suspending the other administrator leaves this one as the only active account of its role,
  // which shows that a suspended one does not count.
  db()->run("UPDATE users SET status = 'suspended' WHERE email = 'admin2fa@dunvelo.test'");
  auto refused = call("DELETE", "/me", Json{{"password", demo_password}}, bearer(admin));
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.error_code(), "LAST_ADMIN");
  db()->run("UPDATE users SET status = 'active' WHERE email = 'admin2fa@dunvelo.test'");
  // The same request now succeeds, so the earlier refusal came from the missing second
  // administrator and not from the password or the session.
  EXPECT_EQ(call("DELETE", "/me", Json{{"password", demo_password}}, bearer(admin)).status, 204);
}

TEST_F(AccountTest, TwoStepSetUpIsForActiveAdministrators) {
  const Json body = {{"password", demo_password}};
  struct Case {
    const char* email;
    int status;
    const char* code;
  };
  // The wrong role and an inactive account are told apart by error code, though both answer 403.
  for (const auto& c : {Case{"employee@dunvelo.test", 403, "FORBIDDEN"}, Case{"org@dunvelo.test", 403, "FORBIDDEN"},
                        Case{"unverified@dunvelo.test", 403, "ACCOUNT_INACTIVE"}}) {
    auto answer = call("POST", "/me/two-step/setup", body, bearer(sign_in(c.email)));
    EXPECT_EQ(answer.status, c.status) << c.email;
    EXPECT_EQ(answer.error_code(), c.code) << c.email;
  }
  // The role alone is not enough: an administrator whose status is pending can sign in but is
  // refused here.
  db()->run("UPDATE users SET status = 'pending' WHERE email = 'admin@dunvelo.test'");
  EXPECT_EQ(call("POST", "/me/two-step/setup", body, bearer(sign_in("admin@dunvelo.test"))).status, 403);
}

TEST_F(AccountTest, TwoStepGoesOnWithACodeAndOffWithPasswordAndCode) {
  auto session = sign_in("admin@dunvelo.test");
  auto wrong_password = call("POST", "/me/two-step/setup", Json{{"password", "nope"}}, bearer(session));
  EXPECT_EQ(wrong_password.body["error"]["fields"]["password"], "wrong");
  // Without a set-up there is no key to check against, so this has its own error and is not
  // reported as a bad code.
  EXPECT_EQ(call("POST", "/me/two-step/enable", Json{{"code", "123456"}}, bearer(session)).error_code(),
            "TWO_STEP_NOT_STARTED");

  auto setup = call("POST", "/me/two-step/setup", Json{{"password", demo_password}}, bearer(session));
  ASSERT_EQ(setup.status, 200) << setup.body.dump();
  const auto key = setup.body["data"]["secret"].get<std::string>();
  // The key is base32 at 5 bits a character, so 32 characters hold 160 bits.
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(setup.body["data"]["uri"], "otpauth://totp/Dunvelo:admin@dunvelo.test?secret=" + key +
                                           "&issuer=Dunvelo&algorithm=SHA1&digits=6&period=30");
  // Until a code confirms it, the key waits in the pending column. The plain text must not appear
  // anywhere in what is stored.
  auto stored = db()->query("SELECT two_step_pending_key FROM users WHERE email = 'admin@dunvelo.test'");
  ASSERT_TRUE(stored.step());
  EXPECT_EQ(stored.text(0).find(key), std::string::npos) << "kept sealed";

  // Picks a code that differs from the current one: 000000 normally, or 111111 if the current code
  // happens to be 000000.
  auto bad = call("POST", "/me/two-step/enable", Json{{"code", code_for(key) == "000000" ? "111111" : "000000"}},
                  bearer(session));
  EXPECT_EQ(bad.error_code(), "BAD_CODE");
  auto enabled = call("POST", "/me/two-step/enable", Json{{"code", code_for(key)}}, bearer(session));
  ASSERT_EQ(enabled.status, 200) << enabled.body.dump();
  const auto& fresh = enabled.body["data"];
  EXPECT_EQ(fresh["user"]["two_step"], true);
  EXPECT_EQ(call("GET", "/me", {}, bearer(session)).status, 401) << "sessions without the second step end";

  // The password is right but no code was sent, so sign-in asks for one.
  EXPECT_EQ(
      call("POST", "/auth/login", Json{{"email", "admin@dunvelo.test"}, {"password", demo_password}}).error_code(),
      "CODE_REQUIRED");
  // Set-up is refused while two-step is on, so a session and password alone cannot replace the
  // working key.
  EXPECT_EQ(call("POST", "/me/two-step/setup", Json{{"password", demo_password}}, bearer(fresh)).error_code(),
            "TWO_STEP_ON");

  auto wrong_code =
      call("POST", "/me/two-step/disable", Json{{"password", demo_password}, {"code", "000000"}}, bearer(fresh));
  // The check is skipped in the rare case that 000000 is the current code.
  if (code_for(key) != "000000") {
    EXPECT_EQ(wrong_code.body["error"]["fields"]["code"], "wrong");
  }
  // The code that turned it on is spent; the next step's is within the drift allowed.
  auto off =
      call("POST", "/me/two-step/disable",
           Json{{"password", demo_password}, {"code", auth::totp_code(key, auth::unix_now() + 30)}}, bearer(fresh));
  ASSERT_EQ(off.status, 200) << off.body.dump();
  // Turning it off answers with the user itself, not with a new session as turning it on does.
  EXPECT_EQ(off.body["data"]["two_step"], false);
  // The password alone is enough again.
  sign_in("admin@dunvelo.test");
}

TEST_F(AccountTest, TwoStepCodesTypedInArabicDigitsAreRead) {
  auto session = sign_in("admin@dunvelo.test");
  auto setup = call("POST", "/me/two-step/setup", Json{{"password", demo_password}}, bearer(session));
  ASSERT_EQ(setup.status, 200) << setup.body.dump();
  const auto key = setup.body["data"]["secret"].get<std::string>();
  // Enabling uses the U+0660 digits and the sign-in below the U+06F0 ones, so both ranges and both
  // places that read a code are covered.
  auto enabled =
      call("POST", "/me/two-step/enable", Json{{"code", typed_in(code_for(key), u'\u0660')}}, bearer(session));
  ASSERT_EQ(enabled.status, 200) << enabled.body.dump();

  // The current code was used up by enabling, so sign-in needs the one from the next step.
  const auto next = auth::totp_code(key, auth::unix_now() + 30);
  auto signed_in =
      call("POST", "/auth/login",
           Json{{"email", "admin@dunvelo.test"}, {"password", demo_password}, {"code", typed_in(next, u'\u06F0')}});
  ASSERT_EQ(signed_in.status, 200) << signed_in.body.dump();
  EXPECT_EQ(signed_in.body["data"]["user"]["two_step"], true);
}

// One staff account through every change it makes to itself, in turn: each
// writes one audit entry with what changed, a secret only as "changed".
TEST_F(AccountTest, StaffChangesToTheirOwnAccountAreAuditedWithoutSecrets) {
  // The steps capture this by reference and replace it as they go, while me keeps the values from
  // before any change for the expected entries.
  Json session = sign_in("admin@dunvelo.test");
  const Json me = session["user"];
  const std::string id = me["id"];
  const std::string new_password = "Another-password-2027";
  // Filled by the step that turns two-step on and read by the one that turns it off.
  std::string key;
  // Signs in again from what an answer gave, as the account page does.
  const auto renewed = [&](Answer answer) {
    // A failed answer carries no session, so the old one is kept and the loop below reports the
    // failure.
    if (answer.status == 200) session = answer.body["data"];
    return answer;
  };
  // The order matters, as each step builds on the state left by the one before. Expected changes
  // are pairs of old and new value, except for passwords.
  const AuditedStep steps[] = {
      {"profile",
       [&] {
         return call("PATCH", "/me", Json{{"name", "Amna Osman"}, {"locale", "en"}}, bearer(session));
       },
       "account.profile",
       {{"name", {me["name"], "Amna Osman"}}, {"locale", {me["locale"], "en"}}}},
      {"new address asked for",
       [&] {
         return call("PATCH", "/me", Json{{"email", "amna@dunvelo.test"}}, bearer(session));
       },
       "account.profile",
       {{"pending_email", {nullptr, "amna@dunvelo.test"}}}},
      {"new address confirmed",
       [&] {
         // No bearer token is sent: the token from the mail is enough. One entry covers both the
         // address that changed and the pending one that was cleared.
         return call("POST", "/auth/email/verify", Json{{"token", link_token(last_mail_body("amna@dunvelo.test"))}});
       },
       "account.email",
       {{"email", {"admin@dunvelo.test", "amna@dunvelo.test"}}, {"pending_email", {"amna@dunvelo.test", nullptr}}}},
      {"two-step on",
       [&] {
         // Set-up and enabling together must leave a single entry, so starting the set-up is not
         // audited by itself.
         key = call("POST", "/me/two-step/setup", Json{{"password", demo_password}}, bearer(session))
                   .body["data"]["secret"];
         return renewed(call("POST", "/me/two-step/enable", Json{{"code", code_for(key)}}, bearer(session)));
       },
       "account.two_step",
       {{"two_step", {false, true}}}},
      {"two-step off",
       [&] {
         // The session is not renewed here, and the password step after it goes on using the same
         // one.
         return call("POST", "/me/two-step/disable",
                     Json{{"password", demo_password}, {"code", auth::totp_code(key, auth::unix_now() + 30)}},
                     bearer(session));
       },
       "account.two_step",
       {{"two_step", {true, false}}}},
      {"password changed",
       [&] {
         return renewed(call("POST", "/me/password",
                             Json{{"current_password", demo_password}, {"password", new_password}}, bearer(session)));
       },
       "account.password",
       {{"password", "changed"}}},
      {"password reset",
       [&] {
         // Asking for the link adds no entry; only the reset does. The reset also puts the demo
         // password back, which the deletion step needs.
         EXPECT_EQ(call("POST", "/auth/password/forgot", Json{{"email", "amna@dunvelo.test"}}).status, 204);
         return call("POST", "/auth/password/reset",
                     Json{{"token", link_token(last_mail_body("amna@dunvelo.test"))}, {"password", demo_password}});
       },
       "account.password_reset",
       {{"password", "changed"}}},
      {"account deleted",
       [&] {
         // Signs in under the new address, which became the account's own in the third step.
         session = sign_in("amna@dunvelo.test");
         return call("DELETE", "/me", Json{{"password", demo_password}}, bearer(session));
       },
       "account.delete",
       {{"deleted", {false, true}}}},
  };
  // Starting from zero also shows that the sign-in above wrote no entry about this account.
  std::int64_t entries = 0;
  for (const AuditedStep& step : steps) {
    const Answer answer = step.act();
    // Stops at the first failure, since the later steps would fail only as a result of it.
    ASSERT_LT(answer.status, 300) << step.what << ": " << answer.body.dump();
    auto count = db()->query("SELECT count(*) FROM audit_log WHERE subject_id = ?", id);
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), ++entries) << step.what << ": one entry each";
    // Compares the whole entry, so an extra field, such as a password or key that slipped in,
    // fails the test too.
    EXPECT_EQ(last_audit(id),
              (Json{{"actor_id", id}, {"action", step.action}, {"subject_type", "user"}, {"changes", step.changes}}))
        << step.what;
  }
}

TEST_F(AccountTest, TheCodeThatTurnsTwoStepOnDoesNotAlsoSignIn) {
  auto session = sign_in("admin@dunvelo.test");
  auto setup = call("POST", "/me/two-step/setup", Json{{"password", demo_password}}, bearer(session));
  ASSERT_EQ(setup.status, 200) << setup.body.dump();
  const auto key = setup.body["data"]["secret"].get<std::string>();
  // Held in a variable because the replay must send this very code; computing it again could give
  // the next step's.
  const auto code = code_for(key);
  ASSERT_EQ(call("POST", "/me/two-step/enable", Json{{"code", code}}, bearer(session)).status, 200);

  auto replayed =
      call("POST", "/auth/login", Json{{"email", "admin@dunvelo.test"}, {"password", demo_password}, {"code", code}});
  // The password is right and the code is still within its time, so only its earlier use can have
  // it refused.
  EXPECT_EQ(replayed.status, 422);
  EXPECT_EQ(replayed.error_code(), "BAD_CODE");
}

}  // namespace
}  // namespace dv::test

// Staff actions on accounts: who may act on whom, the status moves, what a
// stop or a reset ends, accounts made by staff, and two staff acting at once.
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "harness.hpp"

namespace dv::test {
namespace {

// Sends the staff actions on accounts through the HTTP API and compares the answers with what the
// database then holds in users, audit_log, notifications and outbox. set_status() writes a
// starting status straight into the table, act() turns an action name into its request, and as()
// supplies a session, kept per e-mail in tokens_. Most tests walk a table of cases, and two of
// them send requests from two threads at once. A starting status has to be set before the action
// it is meant for, and sessions taken from as() inside a thread must already exist when the thread
// starts.
constexpr const char* admin = "admin@dunvelo.test";
constexpr const char* employee = "employee@dunvelo.test";
constexpr const char* partner = "partner@dunvelo.test";

// The order matters: who_may_act_on_whom reads its letter strings by position in this array, so
// the fifth letter of "yyyyV" belongs to "type".
const char* const actions[] = {"approve", "reject", "suspend", "reset", "type"};

class UsersAdmin : public ApiTest {
 protected:
  // An empty string means no such account, which the creation tests use to show that a refused
  // request stored nothing.
  std::string id_of(const std::string& email) {
    auto row = db()->query("SELECT id FROM users WHERE email = ?", email);
    return row.step() ? row.text(0) : std::string();
  }

  std::string status_of(const std::string& id) {
    auto row = db()->query("SELECT status FROM users WHERE id = ?", id);
    return row.step() ? row.text(0) : std::string();
  }

  // Gives nullopt both for a stored null and for an account that does not exist.
  std::optional<std::string> reason_of(const std::string& id) {
    auto row = db()->query("SELECT status_reason FROM users WHERE id = ?", id);
    return row.step() ? row.optional_text(0) : std::nullopt;
  }

  // Goes around the API, so any status can be set from any other, and the stored status_reason
  // stays as it was.
  void set_status(const std::string& id, const std::string& status) {
    db()->run("UPDATE users SET status = ? WHERE id = ?", status, id);
  }

  // Needs a statement with one bound value that returns a row even when nothing matches, as
  // count(*) and coalesce(max(id), 0) do, because the result of step() is not looked at.
  std::int64_t count(const std::string& sql, const std::string& arg) {
    auto row = db()->query(sql, arg);
    row.step();
    return row.integer(0);
  }

  // Signed in once per test and account.
  const httplib::Headers& as(const std::string& email) {
    // The reference stays valid while other accounts are added, since a map does not move its
    // elements. A session the server has ended is not replaced here, so tests that stop or reset
    // an account sign in for themselves.
    auto found = tokens_.find(email);
    if (found == tokens_.end()) found = tokens_.emplace(email, bearer(sign_in(email))).first;
    return found->second;
  }

  // One action of the users screen, with the body the screen sends.
  Answer act(const std::string& action, const std::string& id, const httplib::Headers& who) {
    // None of these bodies carries a version, so what refuses a late move in these tests is the
    // account's status (USER_STATE).
    if (action == "approve") return call("POST", "/users/" + id + "/approve", Json::object(), who);
    if (action == "reject" || action == "suspend")
      return call("POST", "/users/" + id + "/" + action, Json{{"reason", "Papers do not match"}}, who);
    if (action == "reset") return call("POST", "/users/" + id + "/reset-password", std::nullopt, who);
    // Sends the opposite of the stored type, so a repeated call switches it back. An account
    // without a type, or an id that does not exist, gets "company", which is the value refused
    // with 422 in the rows marked V.
    auto row = db()->query("SELECT organization_type FROM users WHERE id = ?", id);
    const bool company = row.step() && row.optional_text(0) == "company";
    return call("PATCH", "/users/" + id, Json{{"organization_type", company ? "organization" : "company"}}, who);
  }

  // The status an action starts from.
  static std::string from_status(const std::string& action) {
    if (action == "approve" || action == "reject") return "pending";
    return "active";
  }

  // Sessions by e-mail, filled by as() on first use. It has no lock of its own, so two threads
  // must not both add to it.
  std::map<std::string, httplib::Headers> tokens_;
};

TEST_F(UsersAdmin, who_may_act_on_whom) {
  // One letter per action (approve, reject, suspend, reset, type change):
  // y done, F 403 FORBIDDEN, M 403 SELF_ACTION, V 422 organization_type.
  struct Row {
    const char* target;  // nullptr: the actor's own account
    const char* by_admin;
    const char* by_employee;
  };
  const Row rows[] = {
      {"admin2fa@dunvelo.test", "yyyyV", "FFFFF"},  // admin
      {"pending@dunvelo.test", "yyyyV", "FFFFF"},   // employee
      {"org@dunvelo.test", "yyyyy", "yyyyy"},       // organization
      {"company@dunvelo.test", "yyyyy", "yyyyy"},   // company
      {partner, "yyyyV", "yyyyV"},                  // vehicle partner
      {"driver@dunvelo.test", "yyyyV", "yyyyV"},
      {"supplier@dunvelo.test", "yyyyV", "yyyyV"},
      {nullptr, "MMMMM", "MMMMM"},
  };
  for (const char* actor : {admin, employee}) {
    for (const Row& row : rows) {
      const std::string target_email = row.target ? row.target : actor;
      const std::string id = id_of(target_email);
      // Compares pointers, not text. This works because the loop goes over the constants admin and
      // employee themselves.
      const char* letters = actor == admin ? row.by_admin : row.by_employee;
      for (int a = 0; a < 5; ++a) {
        const std::string action = actions[a];
        const std::string what = std::string(actor) + " " + action + " " + target_email;
        // The actor's own account is left alone: setting it to "pending" for an approval would
        // change the very caller whose request is being tested.
        if (row.target) set_status(id, from_status(action));
        // Read after the starting status is set, so a refused action can be shown to have left it
        // unchanged.
        const std::string before = status_of(id);
        const Answer answer = act(action, id, as(actor));
        switch (letters[a]) {
          case 'y': EXPECT_EQ(answer.status, 200) << what << ": " << answer.body.dump(); break;
          case 'F':
          case 'M':
            EXPECT_EQ(answer.status, 403) << what;
            EXPECT_EQ(answer.error_code(), letters[a] == 'F' ? "FORBIDDEN" : "SELF_ACTION") << what;
            EXPECT_EQ(status_of(id), before) << what;
            break;
          // The letter V: the account may be acted on, but the type sent does not fit its role, so
          // the field is refused and not the caller.
          default:
            EXPECT_EQ(answer.status, 422) << what;
            EXPECT_EQ(answer.body["error"]["fields"]["organization_type"], "invalid_value") << what;
        }
      }
    }
  }
}

TEST_F(UsersAdmin, only_signed_in_staff_reach_the_actions_and_only_live_accounts_are_acted_on) {
  const std::string id = id_of(partner);
  for (const char* action : actions) {
    // Three refusals are told apart: signed in but not staff is 403, no session is 401, and staff
    // naming an id that no account has is 404.
    EXPECT_EQ(act(action, id, as("org@dunvelo.test")).status, 403) << action;
    EXPECT_EQ(act(action, id, {}).status, 401) << action;
    EXPECT_EQ(act(action, "01ARZ3NDEKTSV4RRFFQ69G5FAV", as(admin)).status, 404) << action;
  }
  EXPECT_EQ(call("POST", "/users", Json::object(), as("driver@dunvelo.test")).status, 403);
  EXPECT_EQ(call("POST", "/users", Json::object()).status, 401);

  // The row stays in the table with deleted_at set, so the 404 below shows that a deleted account
  // is answered like one that never existed.
  db()->run("UPDATE users SET deleted_at = '2026-01-01T00:00:00Z' WHERE id = ?", id);
  for (const char* action : actions) EXPECT_EQ(act(action, id, as(admin)).status, 404) << action;
}

TEST_F(UsersAdmin, each_move_runs_only_from_its_statuses) {
  const char* const statuses[] = {"pending", "active", "suspended", "rejected"};
  // The status after the action, per starting status; "" 409 USER_STATE.
  struct Row {
    const char* action;
    // One entry per starting status, in the order of statuses above. For "approve" the second is
    // empty, so approving an active account is a 409, while the fourth says a rejected one becomes
    // active. Reset and type repeat the starting status because they do not move it.
    const char* after[4];
  };
  const Row rows[] = {
      {"approve", {"active", "", "active", "active"}},
      {"reject", {"rejected", "", "", ""}},
      {"suspend", {"", "suspended", "", ""}},
      {"reset", {"pending", "active", "suspended", "rejected"}},
      {"type", {"pending", "active", "suspended", "rejected"}},
  };
  // An organization account is needed because the "type" row expects 200, and accounts of other
  // roles have their type change refused.
  const std::string id = id_of("org@dunvelo.test");
  for (const Row& row : rows) {
    for (int s = 0; s < 4; ++s) {
      const std::string what = std::string(row.action) + " from " + statuses[s];
      set_status(id, statuses[s]);
      // A known reason is stored before each action, so clearing, replacing and keeping it can be
      // told apart afterwards.
      db()->run("UPDATE users SET status_reason = 'earlier reason' WHERE id = ?", id);
      const Answer answer = act(row.action, id, as(admin));
      const std::string after = row.after[s];
      if (after.empty()) {
        EXPECT_EQ(answer.status, 409) << what;
        EXPECT_EQ(answer.error_code(), "USER_STATE") << what;
        EXPECT_EQ(status_of(id), statuses[s]) << what;
        EXPECT_EQ(reason_of(id), "earlier reason") << what;
        continue;
      }
      ASSERT_EQ(answer.status, 200) << what << ": " << answer.body.dump();
      EXPECT_EQ(status_of(id), after) << what;
      // Approval clears the reason, a stop stores its own, the rest keep it.
      const std::string action = row.action;
      const std::optional<std::string> reason = action == "approve" ? std::nullopt
                                                : action == "reject" || action == "suspend"
                                                    ? std::optional<std::string>("Papers do not match")
                                                    : std::optional<std::string>("earlier reason");
      EXPECT_EQ(reason_of(id), reason) << what;
      // A reset answers with temporary_password, and then the expected status is compared with
      // itself; the status in the table was already checked above.
      EXPECT_EQ(answer.body["data"].contains("temporary_password") ? Json(after) : answer.body["data"]["status"], after)
          << what;
    }
  }
}

TEST_F(UsersAdmin, every_action_is_audited_and_the_person_told_of_their_status) {
  const std::string id = id_of("company@dunvelo.test");
  // Takes the newest entry of that action made by the employee on this account. No entry gives the
  // string "missing" and an entry without changes gives null, so the reset, which is expected to
  // record no changes, still has to have an entry.
  const auto audited = [&](const std::string& action) {
    auto row = db()->query(
        "SELECT a.changes FROM audit_log a JOIN users u ON u.id = a.actor_id WHERE a.action = ? AND a.subject_type = "
        "'user' AND a.subject_id = ? AND u.email = ? ORDER BY a.id DESC LIMIT 1",
        action, id, std::string(employee));
    if (!row.step()) return Json("missing");
    return row.is_null(0) ? Json(nullptr) : Json::parse(row.text(0));
  };
  const auto notices = [&] { return count("SELECT count(*) FROM notifications WHERE user_id = ?", id); };

  // Counted first because the account may already have notifications; the checks below look at the
  // increase only.
  const std::int64_t told = notices();
  ASSERT_EQ(act("suspend", id, as(employee)).status, 200);
  EXPECT_EQ(audited("user.suspend"), (Json{{"status", {"active", "suspended"}}, {"reason", "Papers do not match"}}));
  ASSERT_EQ(act("approve", id, as(employee)).status, 200);
  EXPECT_EQ(audited("user.approve"), (Json{{"status", {"suspended", "active"}}}));
  // A rejection runs only from pending, and the approval has just made the account active.
  set_status(id, "pending");
  ASSERT_EQ(act("reject", id, as(employee)).status, 200);
  EXPECT_EQ(audited("user.reject"), (Json{{"status", {"pending", "rejected"}}, {"reason", "Papers do not match"}}));
  // Suspending, approving and rejecting told the person once each. Setting the status back to
  // pending in between was not an action and adds nothing.
  EXPECT_EQ(notices(), told + 3);
  {
    auto last =
        db()->query("SELECT title_en, body_ar, body_en FROM notifications WHERE user_id = ? ORDER BY id DESC", id);
    ASSERT_TRUE(last.step());
    EXPECT_EQ(last.text(0), "Your registration was not accepted");
    // The reason typed by staff has to reach the person in both the Arabic and the English text.
    EXPECT_NE(last.text(1).find("Papers do not match"), std::string::npos);
    EXPECT_NE(last.text(2).find("Papers do not match"), std::string::npos);
  }

  ASSERT_EQ(act("type", id, as(employee)).status, 200);
  // The account starts as a company, so act() sent "organization"; the entry holds the old value
  // and then the new one.
  EXPECT_EQ(audited("user.type"), (Json{{"organization_type", {"company", "organization"}}}));
  const Answer reset = act("reset", id, as(employee));
  ASSERT_EQ(reset.status, 200);
  EXPECT_EQ(audited("user.reset_password"), Json(nullptr));
  // The temporary password is nowhere but in the answer: not in the audit
  // log, the notifications or the mails.
  const std::string password = reset.body["data"]["temporary_password"];
  for (const char* sql : {"SELECT count(*) FROM audit_log WHERE instr(coalesce(changes, ''), ?) > 0",
                          "SELECT count(*) FROM notifications WHERE instr(body_en || body_ar, ?) > 0",
                          "SELECT count(*) FROM outbox WHERE instr(body, ?) > 0"})
    EXPECT_EQ(count(sql, password), 0) << sql;
  EXPECT_EQ(notices(), told + 3);  // the type and the reset are told by staff in person
}

TEST_F(UsersAdmin, a_type_change_changes_the_type_alone) {
  const std::string id = id_of("org@dunvelo.test");
  const auto change = [&](const Json& body) { return call("PATCH", "/users/" + id, body, as(admin)); };
  EXPECT_EQ(change(Json{{"organization_type", "company"}}).body["data"]["organization_type"], "company");
  // The same type again changes and audits nothing.
  ASSERT_EQ(change(Json{{"organization_type", "company"}}).status, 200);
  // The first call switched the type and the second sent the same one, so exactly one entry may
  // exist after both.
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE action = 'user.type' AND subject_id = ?", id), 1);

  struct Case {
    Json body;
    const char* field;
    const char* code;
  };
  // A member other than organization_type refuses the whole request, even beside a valid type: the
  // third body sends "company" with a role and gets the error on "role".
  const Case cases[] = {
      {Json::object(), "organization_type", "required"},
      {Json{{"organization_type", "club"}}, "organization_type", "invalid_value"},
      {Json{{"organization_type", "company"}, {"role", "admin"}}, "role", "invalid_value"},
      {Json{{"name", "Someone Else"}}, "name", "invalid_value"},
      {Json{{"email", "new@dunvelo.test"}}, "email", "invalid_value"},
  };
  for (const Case& c : cases) {
    const Answer answer = change(c.body);
    EXPECT_EQ(answer.status, 422) << c.body.dump();
    EXPECT_EQ(answer.body["error"]["fields"][c.field], c.code) << c.body.dump();
  }
  // Read from the table after all the refused bodies. The type is still the "company" set at the
  // start, and the role and e-mail sent in them were not stored.
  auto row = db()->query("SELECT role, name, email, organization_type FROM users WHERE id = ?", id);
  ASSERT_TRUE(row.step());
  EXPECT_EQ(row.text(0), "organization");
  EXPECT_EQ(row.text(2), "org@dunvelo.test");
  EXPECT_EQ(row.text(3), "company");
}

TEST_F(UsersAdmin, a_stop_or_a_reset_ends_every_session_at_once) {
  // The reset comes last because it replaces the password that sign_in(partner) uses at the start
  // of each round.
  for (const char* action : {"suspend", "reject", "reset"}) {
    const std::string id = id_of(partner);
    set_status(id, from_status(action));
    // Two separate sessions, neither taken from as(), show that the action ends all the person's
    // sessions and not just one.
    const Json first = sign_in(partner);
    const Json second = sign_in(partner);
    // Shows that the session works before the action, so the 401 afterwards comes from the stop or
    // reset.
    ASSERT_EQ(call("GET", "/me", std::nullopt, bearer(first)).status, 200) << action;
    const Answer answer = act(action, id, as(admin));
    ASSERT_EQ(answer.status, 200) << action;
    EXPECT_EQ(call("GET", "/me", std::nullopt, bearer(first)).status, 401) << action;
    EXPECT_EQ(call("GET", "/me", std::nullopt, bearer(second)).status, 401) << action;
    // The refresh token has to stop working too; otherwise a new session could be had from it
    // after the old one ended.
    EXPECT_EQ(call("POST", "/auth/refresh", Json{{"refresh_token", second["refresh_token"]}}).status, 401) << action;
    if (std::string(action) == "reset") continue;
    // Signing in again still works, and the account shows why it is stopped.
    const Json again = sign_in(partner);
    EXPECT_EQ(again["user"]["status_reason"], "Papers do not match") << action;
    EXPECT_EQ(call("GET", "/users", std::nullopt, bearer(again)).status, 403) << action;
    set_status(id, "active");
  }
}

TEST_F(UsersAdmin, a_reset_gives_a_strong_temporary_password_once) {
  const std::string id = id_of(partner);
  // A reset also lifts a lock-out from failed sign-ins: the person forgot the password.
  for (int i = 0; i < 6; ++i) call("POST", "/auth/login", Json{{"email", partner}, {"password", "wrong-password"}});
  std::set<std::string> given;
  for (int round = 0; round < 3; ++round) {
    const Answer answer = act("reset", id, as(employee));
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.header("Cache-Control"), "no-store");
    const std::string password = answer.body["data"]["temporary_password"];
    EXPECT_EQ(password.size(), 16u);
    // The set leaves out the look-alikes I, O, l, o, 0 and 1, which matters for a password that
    // staff pass on to a person. Finding npos means that no character lies outside it.
    EXPECT_EQ(password.find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789"), std::string::npos)
        << password;
    given.insert(password);
    const Json signed_in = sign_in(partner, password);
    EXPECT_EQ(signed_in["user"]["email"], partner);
  }
  // A set keeps equal passwords once, so a size of 3 means that the three resets gave three
  // different ones.
  EXPECT_EQ(given.size(), 3u);
  // The password from before the resets must be refused as wrong, which also shows that a reset
  // replaces it and does not add a second one.
  const Answer old = call("POST", "/auth/login", Json{{"email", partner}, {"password", demo_password}});
  EXPECT_EQ(old.status, 422);
  EXPECT_EQ(old.error_code(), "BAD_CREDENTIALS");
}

TEST_F(UsersAdmin, staff_create_the_roles_their_own_role_allows) {
  struct Case {
    const char* actor;
    const char* role;
    // Null for roles without an organization: the body then leaves out both organization members,
    // and the answer must give null for them.
    const char* type;  // organizations
    int status;
  };
  const Case cases[] = {
      {admin, "organization", "organization", 201},
      {admin, "organization", "company", 201},
      {admin, "vehicle_partner", nullptr, 201},
      {admin, "employee", nullptr, 201},
      {admin, "admin", nullptr, 201},
      {employee, "organization", "organization", 201},
      {employee, "organization", "company", 201},
      {employee, "vehicle_partner", nullptr, 201},
      {employee, "employee", nullptr, 403},
      {employee, "admin", nullptr, 403},
  };
  // Numbers the cases so that each has its own e-mail and phone; a repeated one would be refused
  // as taken.
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    const std::string email = "new" + std::to_string(n) + "@dunvelo.test";
    const std::string what = std::string(c.actor) + " creates " + c.role;
    Json body = {{"role", c.role},
                 {"name", "  Person " + std::to_string(n) + " "},
                 {"phone", "0911000" + std::to_string(100 + n)},
                 {"password", "a-long-password"},
                 {"email", "New" + std::to_string(n) + "@Dunvelo.TEST"}};
    if (c.type) body.update({{"organization_type", c.type}, {"organization_name", "Org " + std::to_string(n)}});
    const Answer answer = call("POST", "/users", body, as(c.actor));
    ASSERT_EQ(answer.status, c.status) << what << ": " << answer.body.dump();
    if (c.status != 201) {
      EXPECT_EQ(answer.error_code(), "FORBIDDEN") << what;
      // Looked up under the lower-case address, the form in which a created account would have
      // been stored.
      EXPECT_TRUE(id_of(email).empty()) << what;
      continue;
    }
    const Json& row = answer.body["data"];
    EXPECT_EQ(row["email"], email) << what;
    EXPECT_EQ(row["name"], "Person " + std::to_string(n)) << what;
    EXPECT_EQ(row["phone"], "+249911000" + std::to_string(100 + n)) << what;
    EXPECT_EQ(row["role"], c.role) << what;
    EXPECT_EQ(row["status"], "active") << what;
    EXPECT_EQ(row["organization_type"], c.type ? Json(c.type) : Json(nullptr)) << what;
    EXPECT_EQ(row["organization_name"], c.type ? Json("Org " + std::to_string(n)) : Json(nullptr)) << what;
    // The address is confirmed through the mailed link, as at registration.
    EXPECT_EQ(mail_count(email), 1) << what;
    // The account can sign in with the password staff chose while its address is still
    // unconfirmed.
    const Json signed_in = sign_in(email, "a-long-password");
    EXPECT_EQ(signed_in["user"]["email_verified"], false) << what;
    EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE action = 'user.create' AND subject_id = ?", row["id"]), 1)
        << what;
  }
}

TEST_F(UsersAdmin, a_new_account_is_refused_field_by_field) {
  // A body that is valid as it stands. Each case replaces or adds only the members in its change,
  // so the expected errors come from those alone.
  const Json good = {{"role", "vehicle_partner"},
                     {"name", "Hamza Salih"},
                     {"phone", "+249911222333"},
                     {"password", "a-long-password"},
                     {"email", "hamza@dunvelo.test"}};
  struct Case {
    const char* what;
    Json change;
    // The complete set of fields expected in the answer, with their codes.
    std::map<std::string, std::string> fields;
  };
  // The "taken" cases write the e-mail or phone differently from the stored form, so they pass
  // only if values are normalised before they are compared: 0912345601 has to be matched as
  // +249912345601.
  const Case cases[] = {
      {"e-mail taken in other case", {{"email", "ADMIN@Dunvelo.test"}}, {{"email", "taken"}}},
      {"phone taken in another form", {{"phone", "0912345601"}}, {{"phone", "taken"}}},
      {"both taken",
       {{"email", "org@dunvelo.test"}, {"phone", "00249 912 345 606"}},
       {{"email", "taken"}, {"phone", "taken"}}},
      {"short password", {{"password", "short"}}, {{"password", "too_small"}}},
      {"organization without its name",
       {{"role", "organization"}, {"organization_type", "company"}},
       {{"organization_name", "required"}}},
      {"a role staff do not create", {{"role", "driver"}}, {{"role", "invalid_value"}}},
      {"no phone number", {{"phone", "12"}}, {{"phone", "phone"}}},
  };
  for (const Case& c : cases) {
    Json body = good;
    body.update(c.change);
    const Answer answer = call("POST", "/users", body, as(employee));
    EXPECT_EQ(answer.status, 422) << c.what << ": " << answer.body.dump();
    std::map<std::string, std::string> fields;
    for (const auto& [field, code] : answer.body["error"]["fields"].items()) fields[field] = code;
    // Whole maps are compared, so a missing field and an extra one both fail. The case "both
    // taken" therefore needs both errors in one answer.
    EXPECT_EQ(fields, c.fields) << c.what;
  }
  // Most cases keep this address, so an account under it would mean that a refused request was
  // stored. It also has to be free for the creation that follows.
  EXPECT_TRUE(id_of("hamza@dunvelo.test").empty());

  // An organization name sent for a vehicle partner is not kept.
  Json partner_body = good;
  partner_body["organization_name"] = "Left over from the form";
  partner_body["organization_type"] = "company";
  const Answer made = call("POST", "/users", partner_body, as(employee));
  ASSERT_EQ(made.status, 201) << made.body.dump();
  EXPECT_EQ(made.body["data"]["organization_name"], nullptr);
  EXPECT_EQ(made.body["data"]["organization_type"], nullptr);
}

TEST_F(UsersAdmin, two_staff_acting_at_once_cannot_both_win) {
  const std::string id = id_of(partner);
  // The actions of the admin and of the employee, from the status both saw.
  struct Pair {
    const char* from;
    const char* first;
    const char* second;
  };
  // In the first three pairs the winner's move leaves a status the same action cannot start from:
  // after one approval the account is active, and approving an active account is a 409.
  const Pair pairs[] = {{"pending", "approve", "approve"},
                        {"pending", "reject", "reject"},
                        {"active", "suspend", "suspend"},
                        {"pending", "approve", "reject"}};
  std::int64_t seen = 0;  // audit entries before the round
  // Holds seen by reference, so each call lists only the entries written since the current round
  // began, oldest first.
  const auto audited = [&] {
    std::vector<std::string> found;
    auto rows = db()->query("SELECT action FROM audit_log WHERE subject_id = ? AND id > ? ORDER BY id", id, seen);
    while (rows.step()) found.push_back(rows.text(0));
    return found;
  };
  // Both sessions are made before any thread starts. Otherwise as() could add to tokens_ from two
  // threads at once.
  as(admin);
  as(employee);
  for (const Pair& pair : pairs) {
    for (int round = 0; round < 4; ++round) {
      const std::string what = std::string(pair.first) + " and " + pair.second + ", round " + std::to_string(round);
      set_status(id, pair.from);
      seen = count("SELECT coalesce(max(id), 0) FROM audit_log WHERE subject_id = ?", id);
      Answer answers[2];
      // The index picks the action, the caller and the slot for the answer, so the two threads
      // never write to the same slot.
      const auto send = [&](int i) {
        answers[i] = act(i == 0 ? pair.first : pair.second, id, as(i == 0 ? admin : employee));
      };
      std::thread other(send, 1);
      send(0);
      // The answers and the audit entries may be read only after this, when both requests have
      // finished.
      other.join();
      const std::vector<std::string> trail = audited();
      if (answers[0].status == 200 && answers[1].status == 200) {
        // Only an approval landing after a rejection may also pass: approving a
        // rejected account is allowed, and both moves are then on record in turn.
        EXPECT_EQ(trail, (std::vector<std::string>{"user.reject", "user.approve"})) << what;
        EXPECT_EQ(status_of(id), "active") << what;
        continue;
      }
      // Either request may win, so the two statuses are compared without regard to order.
      const std::multiset<int> statuses = {answers[0].status, answers[1].status};
      EXPECT_EQ(statuses, (std::multiset<int>{200, 409})) << what;
      // Index of the request that got through; 1 - won is the other. The winner's action decides
      // which single audit entry and which final status are expected, so a refused move must leave
      // no trace in either.
      const int won = answers[0].status == 200 ? 0 : 1;
      EXPECT_EQ(answers[1 - won].error_code(), "USER_STATE") << what;
      const std::string action = won == 0 ? pair.first : pair.second;
      EXPECT_EQ(trail, (std::vector<std::string>{"user." + action})) << what;
      EXPECT_EQ(status_of(id), action == "approve" ? "active" : action == "reject" ? "rejected" : "suspended") << what;
    }
  }
}

TEST_F(UsersAdmin, the_last_admin_is_never_suspended_by_themselves) {
  // Only admins act on admins and nobody on themselves, so some other admin
  // is always left active when an admin is suspended.
  const std::string me = id_of(admin);
  // Leaves this admin as the only one not suspended, the case in which suspending oneself would
  // leave no active admin.
  db()->run("UPDATE users SET status = 'suspended' WHERE role = 'admin' AND id <> ?", me);
  const Answer answer = act("suspend", me, as(admin));
  EXPECT_EQ(answer.status, 403);
  EXPECT_EQ(answer.error_code(), "SELF_ACTION");
  EXPECT_EQ(status_of(me), "active");
  // The same target gives a different refusal here: an employee may not act on admins at all, so
  // the code is not SELF_ACTION.
  EXPECT_EQ(act("suspend", me, as(employee)).error_code(), "FORBIDDEN");
}

// Each is an active admin when their request comes in; the first to write
// stops the other, whose request then finds its caller suspended.
TEST_F(UsersAdmin, two_admins_suspending_each_other_leave_one_active) {
  constexpr const char* second = "second.admin@dunvelo.test";
  ASSERT_EQ(call("POST", "/users",
                 Json{{"role", "admin"},
                      {"name", "Second Admin"},
                      {"email", second},
                      {"phone", "+249912345699"},
                      {"password", demo_password}},
                 as(admin))
                .status,
            201);
  // An account made by staff starts with its address unconfirmed; this sets it as confirmed
  // without following the mailed link.
  db()->run("UPDATE users SET email_verified = 1 WHERE email = ?", std::string(second));
  const std::string emails[2] = {admin, second};
  const std::string ids[2] = {id_of(admin), id_of(second)};
  // Suspends every admin but these two, so the number of active admins depends on the race alone.
  db()->run("UPDATE users SET status = 'suspended' WHERE role = 'admin' AND id <> ? AND id <> ?", ids[0], ids[1]);
  const auto active_admins = [&] {
    auto row = db()->query("SELECT count(*) FROM users WHERE role = 'admin' AND status = 'active'");
    row.step();
    return row.integer(0);
  };

  for (int round = 0; round < 20; ++round) {
    const std::string what = "round " + std::to_string(round);
    // New sessions are needed in each round, because suspending an account ends the sessions it
    // had. They are also made before the thread starts, so the threads only read them.
    const httplib::Headers sessions[2] = {bearer(sign_in(emails[0])), bearer(sign_in(emails[1]))};
    Answer answers[2];
    // Caller i uses its own session to suspend the account at 1 - i, so 0 acts on 1 while 1 acts
    // on 0.
    const auto suspend_other = [&](int i) { answers[i] = act("suspend", ids[1 - i], sessions[i]); };
    std::thread other(suspend_other, 1);
    suspend_other(0);
    other.join();

    // Two would mean that neither suspension worked, and none that both did and nobody was left to
    // undo them.
    EXPECT_EQ(active_admins(), 1) << what;
    const std::multiset<int> statuses = {answers[0].status, answers[1].status};
    // The loser gets 401 and not 403 or 409: its session was ended by the winner's suspension, so
    // the request no longer has a signed-in caller.
    EXPECT_EQ(statuses, (std::multiset<int>{200, 401})) << what;
    // Either of the two may have been suspended, so both are set active again before the next
    // round signs them in.
    for (const std::string& id : ids) set_status(id, "active");
  }
}

}  // namespace
}  // namespace dv::test

// A request is let in when its head arrives, but its body may take long to
// follow. What happens to the caller in the meantime counts when it acts.
#include <functional>

#include "harness.hpp"

namespace dv::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* employee = "employee@dunvelo.test";
constexpr const char* client = "org@dunvelo.test";

class HeldBody : public ApiTest {
 protected:
  std::string id_of(const std::string& email) {
    auto row = db()->query("SELECT id FROM users WHERE email = ?", email);
    return row.step() ? row.text(0) : std::string();
  }

  // Sends the request with all of its body but the last byte, runs
  // `meanwhile`, then sends that byte; gives the answer's status line. The
  // body is padded past what the sockets hold unread, so once it is sent the
  // server is reading it: the caller was already let in.
  std::string held(const std::string& path, const std::string& access_token, const Json& json,
                   const std::function<void()>& meanwhile) {
    const std::string body = json.dump() + std::string(900 * 1024, ' ');
    Socket socket(port());
    socket.shrink_send_buffer();
    EXPECT_TRUE(socket.send("POST /api/v1" + path + " HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n" +
                            "Authorization: Bearer " + access_token + "\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, body.size() - 1)));
    meanwhile();
    EXPECT_TRUE(socket.send(body.substr(body.size() - 1)));
    return socket.status_line(10s);
  }

  std::int64_t count(const std::string& sql, const std::string& arg) {
    auto row = db()->query(sql, arg);
    row.step();
    return row.integer(0);
  }

  void sign_out(const Json& session) {
    EXPECT_EQ(call("POST", "/auth/logout", Json{{"refresh_token", session["refresh_token"]}}).status, 204);
  }
};

TEST_F(HeldBody, a_reset_whose_caller_was_stopped_meanwhile_changes_nothing) {
  struct Case {
    const char* what;
    std::function<void(const Json& session)> meanwhile;
    const char* answer;
  };
  const Case cases[] = {
      {"suspended by an admin",
       [this](const Json&) {
         const auto admin = bearer(sign_in("admin@dunvelo.test"));
         EXPECT_EQ(call("POST", "/users/" + id_of(employee) + "/suspend", Json{{"reason", "Left"}}, admin).status, 200);
       },
       "HTTP/1.1 401 Unauthorized"},
      {"no longer active, session still live",
       [this](const Json&) {
         db()->run("UPDATE users SET status = 'suspended' WHERE email = ?", std::string(employee));
       },
       "HTTP/1.1 403 Forbidden"},
      {"signed out", [this](const Json& session) { sign_out(session); }, "HTTP/1.1 401 Unauthorized"},
      {"erased",
       [this](const Json& session) {
         EXPECT_EQ(call("DELETE", "/me", Json{{"password", demo_password}}, bearer(session)).status, 204);
       },
       "HTTP/1.1 401 Unauthorized"},
  };
  const std::string target = id_of(client);
  for (const Case& c : cases) {
    db()->run("UPDATE users SET status = 'active', deleted_at = NULL WHERE email = ?", std::string(employee));
    const Json session = sign_in(employee);
    EXPECT_EQ(held("/users/" + target + "/reset-password", session["access_token"].get<std::string>(), Json::object(),
                   [&] { c.meanwhile(session); }),
              c.answer)
        << c.what;
    EXPECT_EQ(call("POST", "/auth/login", Json{{"email", client}, {"password", demo_password}}).status, 200)
        << c.what << ": the client's password is as it was";
    EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE action = 'user.reset_password' AND subject_id = ?", target),
              0)
        << c.what;
  }
}

// Handlers that open their own transaction, outside the workflow kit, are
// stopped the same way.
TEST_F(HeldBody, other_writes_of_a_caller_signed_out_meanwhile_change_nothing) {
  struct Case {
    const char* path;
    Json body;
    const char* changed;  // counts what the request would change, given the employee's id
  };
  const Case cases[] = {
      {"/users",
       {{"role", "vehicle_partner"},
        {"name", "Late Partner"},
        {"email", "late.partner@dunvelo.test"},
        {"phone", "+249912345698"},
        {"password", demo_password}},
       "SELECT count(*) FROM audit_log WHERE actor_id = ? AND action = 'user.create'"},
      {"/notifications/read-all", Json::object(),
       "SELECT count(*) FROM notifications WHERE user_id = ? AND read_at IS NOT NULL"},
  };
  const std::string me = id_of(employee);
  for (const Case& c : cases) {
    const std::int64_t before = count(c.changed, me);
    const Json session = sign_in(employee);
    EXPECT_EQ(held(c.path, session["access_token"].get<std::string>(), c.body, [&] { sign_out(session); }),
              "HTTP/1.1 401 Unauthorized")
        << c.path;
    EXPECT_EQ(count(c.changed, me), before) << c.path;
  }
}

}  // namespace
}  // namespace dv::test

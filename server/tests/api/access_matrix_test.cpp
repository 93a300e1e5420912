// Who may call what: every route of the server, called by every kind of
// caller, against one table of who may call it; and every record a client
// acts on, called by another client of the same role. A route added without
// its row in the table fails the first test, so nobody opens one unnoticed.
// The rules come from the area pages in server/docs/ (access.md gathers them).
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "auth/users.hpp"
#include "harness.hpp"
#include "http/router.hpp"

namespace dv::test {
namespace {

// Who may call a route, as words:
//   anyone     no sign-in needed
//   signed_in  any account, in any state, confirmed or not
//   active     any role, active with a confirmed address
//   staff      admin and employee (active)
//   any other  the roles named (active); "organization" covers companies
struct Rule {
  // Method and path pattern with one space between, spelled exactly as registered_routes() builds
  // it. Parameter names count too, as the two are compared as text.
  const char* route;
  // Words separated by spaces; any one that fits the caller is enough.
  const char* who;
};

// The rows say what the access check does, not what a handler decides afterwards. Approving a
// vehicle is "active" here although its owner may not do it; own_rules covers that. Each admitted
// caller really makes the call with an empty JSON object, so a route that succeeds on `{}` and
// ends the session or the account would disturb the rows after it.
const Rule rules[] = {
    // Sign-in and account (security.md, access.md)
    {"POST /auth/login", "anyone"},
    {"POST /auth/refresh", "anyone"},
    {"POST /auth/logout", "anyone"},
    {"POST /auth/password/forgot", "anyone"},
    {"POST /auth/password/reset", "anyone"},
    {"POST /auth/email/verify", "anyone"},
    {"GET /me", "signed_in"},
    {"PATCH /me", "signed_in"},
    {"DELETE /me", "signed_in"},
    {"POST /me/password", "signed_in"},
    {"POST /me/email/resend", "signed_in"},
    {"POST /me/two-step/setup", "admin"},
    {"POST /me/two-step/enable", "admin"},
    {"POST /me/two-step/disable", "signed_in"},
    {"GET /me/dashboard", "active"},

    // Platform, reference data, files, notifications (access.md)
    {"GET /app-version", "anyone"},
    {"GET /settings/session", "signed_in"},
    {"POST /test/clock", "anyone"},
    {"GET /reference/states", "anyone"},
    {"GET /reference/bank-accounts", "signed_in"},
    {"POST /files", "active"},
    {"GET /files/{id}", "active"},
    {"GET /files/{id}/content", "anyone"},
    {"GET /notifications", "signed_in"},
    {"POST /notifications/read-all", "signed_in"},
    {"POST /notifications/{id}/read", "signed_in"},

    // Site content (content.md)
    {"GET /public/content/{slug}", "anyone"},
    {"GET /public/faqs", "anyone"},
    {"GET /public/team", "anyone"},
    {"GET /public/contacts", "anyone"},
    {"POST /public/contact", "anyone"},
    {"GET /content/pages", "staff"},
    {"PUT /content/pages/{slug}", "staff"},
    {"GET /content/team", "staff"},
    {"POST /content/team", "staff"},
    {"PUT /content/team/{id}", "staff"},
    {"DELETE /content/team/{id}", "staff"},
    {"GET /content/faqs", "staff"},
    {"POST /content/faqs", "staff"},
    {"PUT /content/faqs/{id}", "staff"},
    {"DELETE /content/faqs/{id}", "staff"},
    {"PUT /content/contacts", "staff"},
    {"GET /content/messages", "staff"},
    {"POST /content/messages/{id}/read", "staff"},

    // Settings (settings.md)
    {"GET /settings", "admin"},
    {"PUT /settings", "admin"},
    {"PUT /settings/delivery-categories/{code}", "admin"},
    {"POST /settings/bank-accounts", "admin"},
    {"PUT /settings/bank-accounts/{id}", "admin"},
    {"POST /settings/states", "admin"},
    {"PUT /settings/states/{id}", "admin"},
    {"POST /settings/cities", "admin"},
    {"PUT /settings/cities/{id}", "admin"},

    // Users, dashboard, reports (users.md, dashboard.md, reports.md)
    {"GET /users", "staff"},
    {"POST /users", "staff"},
    {"PATCH /users/{id}", "staff"},
    {"POST /users/{id}/approve", "staff"},
    {"POST /users/{id}/reject", "staff"},
    {"POST /users/{id}/suspend", "staff"},
    {"POST /users/{id}/reset-password", "staff"},
    {"GET /dashboard", "staff"},
    {"GET /reports/{name}", "staff"},
    {"GET /reports/owed", "admin"},
    {"GET /audit-log", "admin"},

    // Money (money.md)
    {"POST /charges/{id}/payments", "active"},
    {"GET /payments", "staff"},
    {"GET /payments/reference-check", "staff"},
    {"POST /payments/{id}/confirm", "staff"},
    {"POST /payments/{id}/reject", "staff"},
    {"POST /payments/{id}/refunds", "staff"},
    {"GET /payouts/balances", "admin"},
    {"GET /payouts/unpaid/{payee_id}", "admin"},
    {"GET /payouts", "admin"},
    {"POST /payouts", "admin"},

    // Delivery orders (delivery.md): a record the caller may not see is 404
    {"GET /public/delivery-categories", "anyone"},
    {"POST /public/delivery-estimate", "anyone"},
    {"POST /public/drafts", "anyone"},
    {"GET /drafts/{code}", "signed_in"},
    {"GET /delivery-orders", "staff organization driver"},
    {"POST /delivery-orders", "staff organization"},
    {"GET /delivery-orders/{id}", "active"},
    {"POST /delivery-orders/{id}/take", "active"},
    {"POST /delivery-orders/{id}/assign", "active"},
    {"POST /delivery-orders/{id}/status", "active"},
    {"POST /delivery-orders/{id}/report", "active"},
    {"POST /delivery-orders/{id}/release", "active"},
    {"POST /delivery-orders/{id}/cancel", "active"},
    {"DELETE /delivery-orders/{id}", "active"},
    {"GET /delivery-orders/{id}/notes", "staff"},
    {"POST /delivery-orders/{id}/notes", "staff"},

    // Vehicles (vehicles.md)
    {"GET /vehicles", "staff organization vehicle_partner"},
    {"POST /vehicles", "staff organization vehicle_partner"},
    {"GET /vehicles/{id}", "active"},
    {"PATCH /vehicles/{id}", "active"},
    {"POST /vehicles/{id}/approve", "active"},
    {"POST /vehicles/{id}/reject", "active"},
    {"POST /vehicles/{id}/pause", "active"},
    {"POST /vehicles/{id}/resume", "active"},
    {"GET /public/vehicles/{id}", "anyone"},

    // Rentals (rentals.md)
    {"GET /rentals", "staff organization vehicle_partner"},
    {"POST /rentals", "staff organization"},
    {"GET /rentals/{id}", "active"},
    {"POST /rentals/{id}/status", "active"},
    {"POST /rentals/{id}/cancel", "active"},
    {"GET /rentals/{id}/notes", "staff"},
    {"POST /rentals/{id}/notes", "staff"},
    {"GET /vehicles/{id}/availability", "staff organization"},

    // Fleet requests (fleet.md)
    {"GET /fleet-requests", "staff organization"},
    {"POST /fleet-requests", "staff organization"},
    {"GET /fleet-requests/{id}", "active"},
    {"GET /fleet-requests/{id}/vehicles", "active"},
    {"POST /fleet-requests/{id}/status", "active"},
    {"POST /fleet-requests/{id}/matches", "active"},
    {"POST /fleet-requests/{id}/approve", "active"},
    {"POST /fleet-requests/{id}/reject", "active"},

    // Procurement (procurement.md): drivers and vehicle partners get 403 throughout
    {"GET /quote-requests", "staff organization supplier"},
    {"POST /quote-requests", "staff organization"},
    {"GET /quote-requests/{id}", "staff organization supplier"},
    {"GET /quote-requests/{id}/quotes", "staff"},
    {"POST /quote-requests/{id}/send", "staff organization supplier"},
    {"POST /quote-requests/{id}/award", "staff organization supplier"},
    {"POST /quote-requests/{id}/close", "staff organization supplier"},
    {"PUT /quote-requests/{id}/my-quote", "staff organization supplier"},
    {"GET /public/suppliers", "anyone"},
    {"GET /public/suppliers/{id}", "anyone"},
    {"GET /catalogs", "staff supplier"},
    {"PATCH /catalogs/{id}", "staff supplier"},
    {"GET /products", "staff supplier"},
    {"POST /products", "staff supplier"},
    {"PATCH /products/{id}", "staff supplier"},
    {"DELETE /products/{id}", "staff supplier"},

    // Solutions (solutions.md)
    {"GET /solution-requests", "staff organization"},
    {"POST /solution-requests", "staff organization"},
    {"GET /solution-requests/{id}", "active"},
    {"POST /solution-requests/{id}/status", "active"},
    {"POST /solution-requests/{id}/offer", "active"},
    {"POST /solution-requests/{id}/accept", "active"},
    {"POST /solution-requests/{id}/decline", "active"},
    {"POST /solution-requests/{id}/delivery-orders", "active"},
    {"POST /solution-requests/{id}/quote-requests", "active"},
};

// The role names a row may use besides the four general words. The table test refuses any other
// word, so a misspelled role cannot quietly shut a route in the expectations.
const std::set<std::string_view> roles = {"admin", "employee", "organization", "driver", "vehicle_partner", "supplier"};

// Splits at any run of whitespace. Empty text gives an empty list, which the table test rejects.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// A caller: a demo account, or nobody.
struct Caller {
  // Used in failure messages only.
  const char* name;
  const char* email;  // nullptr: signed out
  // Empty for the signed-out caller, who is refused before the role is looked at.
  const char* role;
  // False as well for an account whose address is not confirmed; all three inactive accounts
  // expect the same refusal.
  bool active;
};

// The pending, suspended and unverified accounts have roles that also appear among the active
// ones. A route open to employees must therefore still refuse the pending employee, which shows
// that the state is checked and not just the role.
const Caller callers[] = {
    {"signed out", nullptr, "", false},
    {"pending", "pending@dunvelo.test", "employee", false},
    {"suspended", "suspended.org@dunvelo.test", "organization", false},
    {"unverified", "unverified@dunvelo.test", "employee", false},
    {"admin", "admin@dunvelo.test", "admin", true},
    {"employee", "employee@dunvelo.test", "employee", true},
    {"organization", "org@dunvelo.test", "organization", true},
    {"company", "company@dunvelo.test", "organization", true},
    {"driver", "driver@dunvelo.test", "driver", true},
    {"vehicle partner", "partner@dunvelo.test", "vehicle_partner", true},
    {"supplier", "supplier@dunvelo.test", "supplier", true},
};

// What the access check answers a caller: "" lets it through.
std::string refusal(std::string_view who, const Caller& caller) {
  // The order of the returns below is the order of precedence. A suspended organization on an
  // admin route expects ACCOUNT_INACTIVE, not FORBIDDEN, because its state is looked at before its
  // role. On a signed_in route it is let through, because that word is settled before the state.
  const auto allowed = words(who);
  const auto has = [&](std::string_view word) { return std::ranges::find(allowed, word) != allowed.end(); };
  if (has("anyone")) return "";
  if (!caller.email) return "401 UNAUTHENTICATED";
  if (has("signed_in")) return "";
  if (!caller.active) return "403 ACCOUNT_INACTIVE";
  if (has("active") || has(caller.role)) return "";
  const std::string_view role = caller.role;
  // "staff" is no role but stands for two. For "staff organization vehicle_partner" an employee
  // passes here, an organization passed one step earlier by its own role, and a driver falls
  // through to FORBIDDEN.
  if (has("staff") && (role == "admin" || role == "employee")) return "";
  return "403 FORBIDDEN";
}

// Brings a real answer into the form refusal() uses, but only for the three refusals of the access
// check. A 403 with another code, such as LINK_INVALID, gives "" and so counts as let through.
std::string refusal_of(const Answer& answer) {
  const auto code = answer.error_code();
  if ((answer.status == 401 && code == "UNAUTHENTICATED") ||
      (answer.status == 403 && (code == "ACCOUNT_INACTIVE" || code == "FORBIDDEN")))
    return std::to_string(answer.status) + " " + code;
  return "";
}

std::vector<std::string> registered_routes() {
  // A router of its own, filled by the same registration call, is enough to read the routes; no
  // request is sent.
  http::Router router;
  http::register_all_routes(router);
  std::vector<std::string> names;
  for (const auto& route : router.routes()) names.push_back(route.method + " " + route.pattern());
  return names;
}

// Compares the table and the router in both directions, so a row left behind by a removed or
// renamed route fails just like a route without a row.
TEST(AccessMatrixTable, has_one_row_for_each_route_and_no_other) {
  const auto registered = registered_routes();
  std::set<std::string> in_table;
  for (const Rule& rule : rules) {
    // insert() reports false for a route already seen. Two rows could otherwise disagree about who
    // may call it.
    EXPECT_TRUE(in_table.insert(rule.route).second) << "two rows for " << rule.route;
    const auto who = words(rule.who);
    EXPECT_FALSE(who.empty()) << rule.route;
    for (const auto& word : who)
      EXPECT_TRUE(word == "anyone" || word == "signed_in" || word == "active" || word == "staff" ||
                  roles.contains(word))
          << rule.route << ": unknown word " << word;
  }
  // Names are collected first, so that one failure lists all the routes without a row instead of
  // one at a time.
  std::vector<std::string> without_row;
  for (const auto& name : registered)
    if (!in_table.contains(name)) without_row.push_back(name);
  std::vector<std::string> without_route;
  for (const auto& name : in_table)
    if (std::ranges::find(registered, name) == registered.end()) without_route.push_back(name);
  EXPECT_TRUE(without_row.empty()) << "routes without a row: " << testing::PrintToString(without_row);
  EXPECT_TRUE(without_route.empty()) << "rows without a route: " << testing::PrintToString(without_route);
}

// Every parameter gets an id that names nothing: the access check runs before
// the record is looked for, so an allowed caller gets 404 or 422 instead.
std::string dummy_path(std::string_view pattern) {
  // Copies the pattern and swaps each {name} for the placeholder: "/content/team/{id}" becomes
  // "/content/team/" followed by the dummy id, and a pattern without parameters comes back
  // unchanged.
  std::string out;
  size_t at = 0;
  while (at < pattern.size()) {
    if (pattern[at] == '{') {
      // Jumps just past the closing brace, so the parameter's name is dropped. This relies on each
      // opening brace having its closing one.
      at = pattern.find('}', at) + 1;
      out += "0AAAAAAAAAAAAAAAAAAAAAAAAA";
    } else {
      out += pattern[at++];
    }
  }
  return out;
}

// The tests below need two accounts of the same role, so that a refusal comes from who owns the
// record and not from the role. These two are both organizations.
constexpr const char* org = "org@dunvelo.test";
constexpr const char* company = "company@dunvelo.test";
constexpr const char* partner = "partner@dunvelo.test";
// Not a demo account: a test that uses it has to call add_second_partner() first.
constexpr const char* partner2 = "partner2@dunvelo.test";
constexpr const char* supplier = "supplier@dunvelo.test";

// Adds to the API harness what the record tests need: single values straight from the database, a
// second account per role, and sessions that are reused within a test.
class AccessMatrix : public ApiTest {
 protected:
  // The first column of the first row, or "".
  template <class... Args>
  std::string one(const std::string& sql, const Args&... args) {
    // Without a row the answer is "", which the callers test for. When several rows match, the
    // ORDER BY of the query decides which one is used.
    auto row = db()->query(sql, args...);
    return row.step() ? row.text(0) : std::string();
  }
  // Gives "" for an unknown address. The record queries turn that into a missing row through their
  // `?2 <> ''` condition.
  std::string id_of(const std::string& email) { return one("SELECT id FROM users WHERE email = ?", email); }

  // Another active account of the role, with the demo password.
  std::string another(const std::string& role, const std::string& than) {
    // Asks for a fully usable account, since an inactive one would be refused for its state and
    // prove nothing about ownership. The order by email makes the choice the same on each run over
    // the same data.
    return one(
        "SELECT email FROM users WHERE role = ? AND status = 'active' AND email_verified = 1 "
        "AND deleted_at IS NULL AND email <> ? ORDER BY email",
        role, than);
  }

  // The demo has a single vehicle partner.
  void add_second_partner(const std::string& email) {
    // The new account takes over the first partner's password hash, so sign_in() works for it with
    // the same demo password.
    const auto hash = one("SELECT password_hash FROM users WHERE email = ?", std::string(partner));
    auth::create_user(*db(), {"Second Partner", email, "+249912399901", "vehicle_partner", std::nullopt, "active", true,
                              "en", "", hash});
  }

  // Signed in once per test and account.
  const httplib::Headers& as(const std::string& email) {
    // The returned reference stays valid when other accounts sign in later, because inserting into
    // a std::map does not move its elements.
    auto found = sessions_.find(email);
    if (found == sessions_.end()) found = sessions_.emplace(email, bearer(sign_in(email))).first;
    return found->second;
  }

 private:
  // Keyed by email. GoogleTest builds a new fixture for each test, so no session is carried from
  // one test to the next.
  std::map<std::string, httplib::Headers> sessions_;
};

TEST_F(AccessMatrix, every_caller_on_every_route_as_the_table_says) {
  // Pointers, because the table itself is const and only the order of the calls has to change.
  std::vector<const Rule*> order;
  for (const Rule& rule : rules) order.push_back(&rule);
  // Signing out ends the caller's session: it goes last.
  std::stable_partition(order.begin(), order.end(),
                        [](const Rule* rule) { return std::string_view(rule->route) != "POST /auth/logout"; });

  for (const Caller& caller : callers) {
    httplib::Headers headers;
    // Signing in must work for the inactive accounts too: they are expected to reach the signed_in
    // routes. The signed-out caller keeps empty headers.
    if (caller.email) headers = bearer(sign_in(caller.email));
    for (const Rule* rule : order) {
      const std::string_view route = rule->route;
      // "GET /me" splits into the method "GET" and the path "/me"; the space is left out of both.
      const auto space = route.find(' ');
      const std::string method(route.substr(0, space));
      const std::string path = dummy_path(route.substr(space + 1));
      // GET goes without a body. The other methods, DELETE included, send an empty JSON object, so
      // that a handler which needs fields can answer for itself once the caller is let through.
      const auto answer =
          method == "GET" ? call(method, path, std::nullopt, headers) : call(method, path, Json::object(), headers);
      // Worked out from the table alone, without looking at the answer.
      const auto expected = refusal(rule->who, caller);
      const auto what = std::string(caller.name) + " on " + std::string(route);
      if (expected.empty()) {
        // Let through, a route may still answer 401 or 403 of its own
        // (SESSION_EXPIRED for a refresh without a token, LINK_INVALID for a
        // file address without its signature), never the access check's codes.
        EXPECT_EQ(refusal_of(answer), "") << what << ": " << answer.body.dump();
        // A caller who is let through may well get 404 or 422 for the dummy id and the empty body,
        // but such input must not end in a server error.
        EXPECT_LT(answer.status, 500) << what << ": " << answer.body.dump();
      } else {
        // Status and code are compared together, so a 403 with the wrong code fails too. A
        // suspended caller must read ACCOUNT_INACTIVE, not FORBIDDEN.
        EXPECT_EQ(std::to_string(answer.status) + " " + answer.error_code(), expected) << what;
      }
    }
  }
}

// A record of one client called by another client of the same role. Who may
// not see a record gets 404 for it and every action on it, as if it did not
// exist; catalogues and products are public, so another supplier gets 403.
// own: y let through (the answer may still be 409 or 422), F 403 FORBIDDEN;
// other: N 404 NOT_FOUND, F 403 FORBIDDEN. Rows of one record run in order,
// so what changes or removes it comes last.
struct OwnRule {
  const char* call;  // method and path, {id} the record's
  // Must be a name passed to add() in the test below. The lookup uses operator[], which would
  // answer an unknown name with an empty record.
  const char* record;
  // A null pointer and "{}" differ: the first sends no body, the second sends an empty JSON
  // object.
  const char* body;  // JSON; nullptr: none
  char own;
  char other;
};

// The bodies in these rows have to be well formed. Handlers such as change() in
// vehicles/routes.cpp validate the body before they look for the record, so a malformed one would
// be answered for its form and never reach the ownership check.
constexpr const char* delivery_body =
    R"({"pickup":{"lat":15.5,"lng":32.5},"dropoff":{"lat":15.6,"lng":32.6},"weight_kg":5,"category":"car",)"
    R"("recipient_name":"Amna","recipient_phone":"+249912000001"})";
// The city and file ids name nothing. The owner's PATCH gets past the ownership check and is then
// expected to stop at the checks against stored data, which 'y' accepts as a 422, so the vehicle
// is still as it was for the rows that follow.
constexpr const char* vehicle_body =
    R"({"type":"salon","plate":"KRT 9911","city_id":"0AAAAAAAAAAAAAAAAAAAAAAAAA",)"
    R"("photo_file_id":"0AAAAAAAAAAAAAAAAAAAAAAAAA","licence_file_id":"0AAAAAAAAAAAAAAAAAAAAAAAAA",)"
    R"("prices":[{"unit":"day","price":1000}]})";
// The item id names nothing, so even the invited supplier's call need not store a quote; a 409 or
// 422 passes as 'y'.
constexpr const char* quote_body =
    R"({"currency":"SDG","lines":[{"item_id":"0AAAAAAAAAAAAAAAAAAAAAAAAA","unit_price":10}]})";

// The same route often appears twice, seen from two sides. The client may cancel its order but not
// move its status, while the driver who carries an order may move its status but not cancel it.
// Rentals do the same with the client and the vehicle's owner.
const OwnRule own_rules[] = {
    // delivery.md: a client's order, and the order a driver carries
    {"GET /delivery-orders/{id}", "order", nullptr, 'y', 'N'},
    {"POST /delivery-orders/{id}/take", "order", "{}", 'F', 'N'},
    {"POST /delivery-orders/{id}/assign", "order", R"({"driver_id":"0AAAAAAAAAAAAAAAAAAAAAAAAA"})", 'F', 'N'},
    {"POST /delivery-orders/{id}/status", "order", R"({"to":"processing"})", 'F', 'N'},
    {"POST /delivery-orders/{id}/report", "order", R"({"text":"Road closed"})", 'F', 'N'},
    {"POST /delivery-orders/{id}/release", "order", "{}", 'F', 'N'},
    {"DELETE /delivery-orders/{id}", "order", nullptr, 'F', 'N'},
    {"POST /delivery-orders/{id}/cancel", "order", R"({"reason":"Plans changed"})", 'y', 'N'},
    {"GET /delivery-orders/{id}", "carried order", nullptr, 'y', 'N'},
    {"POST /delivery-orders/{id}/assign", "carried order", R"({"driver_id":"0AAAAAAAAAAAAAAAAAAAAAAAAA"})", 'F', 'N'},
    {"POST /delivery-orders/{id}/release", "carried order", "{}", 'F', 'N'},
    {"POST /delivery-orders/{id}/cancel", "carried order", "{}", 'F', 'N'},
    {"DELETE /delivery-orders/{id}", "carried order", nullptr, 'F', 'N'},
    {"POST /delivery-orders/{id}/report", "carried order", R"({"text":"Road closed"})", 'y', 'N'},
    {"POST /delivery-orders/{id}/status", "carried order", R"({"to":"processing"})", 'y', 'N'},

    // rentals.md: the client's booking, and the booking of an owner's vehicle
    {"GET /rentals/{id}", "booking", nullptr, 'y', 'N'},
    {"POST /rentals/{id}/status", "booking", R"({"to":"active"})", 'F', 'N'},
    {"POST /rentals/{id}/cancel", "booking", R"({"reason":"Plans changed"})", 'y', 'N'},
    {"GET /rentals/{id}", "booking of a vehicle", nullptr, 'y', 'N'},
    {"POST /rentals/{id}/cancel", "booking of a vehicle", "{}", 'F', 'N'},
    {"POST /rentals/{id}/status", "booking of a vehicle", R"({"to":"active"})", 'y', 'N'},

    // vehicles.md: an organization's and a partner's vehicle
    {"GET /vehicles/{id}", "organization's vehicle", nullptr, 'y', 'N'},
    {"PATCH /vehicles/{id}", "organization's vehicle", vehicle_body, 'y', 'N'},
    {"POST /vehicles/{id}/approve", "organization's vehicle", "{}", 'F', 'N'},
    {"POST /vehicles/{id}/reject", "organization's vehicle", R"({"reason":"Blurred"})", 'F', 'N'},
    {"POST /vehicles/{id}/pause", "organization's vehicle", "{}", 'y', 'N'},
    {"POST /vehicles/{id}/resume", "organization's vehicle", "{}", 'y', 'N'},
    {"GET /vehicles/{id}", "partner's vehicle", nullptr, 'y', 'N'},
    {"PATCH /vehicles/{id}", "partner's vehicle", vehicle_body, 'y', 'N'},
    {"POST /vehicles/{id}/approve", "partner's vehicle", "{}", 'F', 'N'},
    {"POST /vehicles/{id}/reject", "partner's vehicle", R"({"reason":"Blurred"})", 'F', 'N'},
    {"POST /vehicles/{id}/pause", "partner's vehicle", "{}", 'y', 'N'},
    {"POST /vehicles/{id}/resume", "partner's vehicle", "{}", 'y', 'N'},

    // fleet.md
    {"GET /fleet-requests/{id}", "fleet request", nullptr, 'y', 'N'},
    {"GET /fleet-requests/{id}/vehicles", "fleet request", nullptr, 'F', 'N'},
    {"POST /fleet-requests/{id}/status", "fleet request", R"({"to":"processing"})", 'F', 'N'},
    {"POST /fleet-requests/{id}/matches", "fleet request",
     R"({"currency":"SDG","matches":[{"vehicle_id":"0AAAAAAAAAAAAAAAAAAAAAAAAA","unit":"day","price":1000}]})", 'F',
     'N'},
    {"POST /fleet-requests/{id}/approve", "fleet request", R"({"total":1})", 'y', 'N'},
    {"POST /fleet-requests/{id}/reject", "fleet request", "{}", 'y', 'N'},

    // solutions.md
    {"GET /solution-requests/{id}", "solution", nullptr, 'y', 'N'},
    {"POST /solution-requests/{id}/status", "solution", R"({"to":"pricing"})", 'F', 'N'},
    {"POST /solution-requests/{id}/offer", "solution", R"({"amount":1,"currency":"SDG"})", 'F', 'N'},
    {"POST /solution-requests/{id}/delivery-orders", "solution", delivery_body, 'F', 'N'},
    {"POST /solution-requests/{id}/quote-requests", "solution",
     R"({"items":[{"name":"Cement","quantity":1}],"delivery_city_id":"0AAAAAAAAAAAAAAAAAAAAAAAAA"})", 'F', 'N'},
    {"POST /solution-requests/{id}/accept", "solution", R"({"amount":1})", 'y', 'N'},
    {"POST /solution-requests/{id}/decline", "solution", "{}", 'y', 'N'},

    // procurement.md: the client's request, and a request a supplier was asked to price
    {"GET /quote-requests/{id}", "quote request", nullptr, 'y', 'N'},
    {"POST /quote-requests/{id}/send", "quote request", R"({"supplier_ids":["0AAAAAAAAAAAAAAAAAAAAAAAAA"]})", 'F', 'N'},
    {"POST /quote-requests/{id}/award", "quote request", R"({"quote_id":"0AAAAAAAAAAAAAAAAAAAAAAAAA"})", 'F', 'N'},
    {"POST /quote-requests/{id}/close", "quote request", "{}", 'F', 'N'},
    {"PUT /quote-requests/{id}/my-quote", "quote request", quote_body, 'F', 'N'},
    {"GET /quote-requests/{id}", "invitation", nullptr, 'y', 'N'},
    {"POST /quote-requests/{id}/send", "invitation", R"({"supplier_ids":["0AAAAAAAAAAAAAAAAAAAAAAAAA"]})", 'F', 'N'},
    {"POST /quote-requests/{id}/award", "invitation", R"({"quote_id":"0AAAAAAAAAAAAAAAAAAAAAAAAA"})", 'F', 'N'},
    {"POST /quote-requests/{id}/close", "invitation", "{}", 'F', 'N'},
    {"PUT /quote-requests/{id}/my-quote", "invitation", quote_body, 'y', 'N'},
    // A request pricing a solution is the asked supplier's and staff's, never the client's.
    {"GET /quote-requests/{id}", "solution's invitation", nullptr, 'y', 'N'},
    {"GET /products?catalog_id={id}", "catalogue", nullptr, 'y', 'F'},
    {"PATCH /catalogs/{id}", "catalogue", R"({"title":"Building materials"})", 'y', 'F'},
    {"PATCH /products/{id}", "product", R"({"name":"Portland cement"})", 'y', 'F'},
    {"DELETE /products/{id}", "product", nullptr, 'y', 'F'},

    // money.md: a charge and its receipt; access.md: other files
    {"POST /charges/{id}/payments", "charge", "{}", 'y', 'N'},
    {"GET /files/{id}", "receipt", nullptr, 'y', 'N'},
    {"GET /files/{id}", "licence", nullptr, 'y', 'N'},
    {"GET /files/{id}", "fleet attachment", nullptr, 'y', 'N'},

    // access.md: notifications, staff's too
    {"POST /notifications/{id}/read", "notification", nullptr, 'y', 'N'},
    {"POST /notifications/{id}/read", "staff notification", nullptr, 'y', 'N'},
};

TEST_F(AccessMatrix, another_clients_record_is_refused_and_the_owners_call_is_not) {
  // Must come before the add() calls that name this account, because they look up its id at once.
  add_second_partner(partner2);
  const std::string driver2 = another("driver", "driver@dunvelo.test");
  const std::string supplier2 = another("supplier", supplier);
  // Stops the test here: without a second account there is nobody to make the refused call.
  ASSERT_FALSE(driver2.empty());
  ASSERT_FALSE(supplier2.empty());

  // owner and other are emails, as as() wants them; the ids of the accounts are needed only while
  // the record is being looked up.
  struct Record {
    std::string id;
    std::string owner;
    std::string other;
  };
  std::map<std::string, Record> records;
  const auto add = [&](const std::string& name, const std::string& owner, const std::string& other,
                       const std::string& sql) {
    // Binds the owner's id as ?1 and the other's as ?2, so each query has to mention both. Where
    // ?2 plays no part in the choice, `?2 <> ''` uses it and also yields no row when the other
    // account does not exist.
    const std::string id = one(sql, id_of(owner), id_of(other));
    // EXPECT and not ASSERT, so one run names each kind of record that the demo data lacks.
    EXPECT_FALSE(id.empty()) << "no " << name << " of " << owner << " in the demo data";
    records[name] = {id, owner, other};
  };
  add("order", org, company,
      "SELECT id FROM delivery_orders WHERE organization_id = ?1 AND ?2 <> '' AND deleted_at IS NULL "
      "AND status IN ('pending_payment', 'available') ORDER BY number");
  // From the same table as "order" but chosen by driver_id, so that these rows test the carrier's
  // rights against a second driver.
  add("carried order", "driver@dunvelo.test", driver2,
      "SELECT id FROM delivery_orders WHERE driver_id = ?1 AND ?2 <> '' AND deleted_at IS NULL "
      "AND status = 'taken' ORDER BY number");
  // Neither organization owns the vehicle, or it would see the booking as its owner.
  add("booking", org, company,
      "SELECT rentals.id FROM rentals JOIN vehicles ON vehicles.id = rentals.vehicle_id "
      "WHERE rentals.organization_id = ?1 AND (vehicles.owner_id IS NULL OR vehicles.owner_id NOT IN (?1, ?2)) "
      "ORDER BY rentals.status = 'requested' DESC, rentals.number");
  // The same kind of record seen from the vehicle's side. In SQLite a comparison is 1 or 0, so
  // ordering by it downwards puts confirmed bookings first and still accepts another status when
  // there is none.
  add("booking of a vehicle", partner, partner2,
      "SELECT rentals.id FROM rentals JOIN vehicles ON vehicles.id = rentals.vehicle_id "
      "WHERE vehicles.owner_id = ?1 AND ?2 <> '' ORDER BY rentals.status = 'confirmed' DESC, rentals.number");
  // Listed, so that the pause row has something to pause; the resume row after it then starts from
  // a paused vehicle.
  add("organization's vehicle", org, company,
      "SELECT id FROM vehicles WHERE owner_id = ?1 AND ?2 <> '' AND approval = 'approved' "
      "AND service_status = 'listed' ORDER BY plate");
  // Unlike the organization's vehicle, this one may be in any approval state.
  add("partner's vehicle", partner, partner2,
      "SELECT id FROM vehicles WHERE owner_id = ?1 AND ?2 <> '' AND service_status = 'listed' ORDER BY plate");
  add("fleet request", org, company,
      "SELECT id FROM fleet_requests WHERE organization_id = ?1 AND ?2 <> '' ORDER BY number");
  // Prefers an offered solution, so that accept and decline are tried on one with an offer
  // whenever the demo has it.
  add("solution", org, company,
      "SELECT id FROM solutions WHERE organization_id = ?1 AND ?2 <> '' ORDER BY status = 'offered' DESC, number");
  // Requests that price a solution are left out: the client may not see those, so the owner's own
  // GET would fail.
  add("quote request", org, company,
      "SELECT id FROM quote_requests WHERE organization_id = ?1 AND ?2 <> '' AND solution_id IS NULL ORDER BY number");
  // A request that both suppliers were asked to price would rightly be visible to the second one,
  // so those are excluded. The id is that of the request, not of the quote, because the routes
  // take the request's.
  add("invitation", supplier, supplier2,
      "SELECT request_id FROM supplier_quotes WHERE supplier_id = ?1 AND request_id NOT IN "
      "(SELECT request_id FROM supplier_quotes WHERE supplier_id = ?2) ORDER BY status = 'invited' DESC");
  // Here the other caller has a different role: it is the client whose solution is being priced.
  // It must get 404 for the request made on its behalf, and ?2 picks a request where it is that
  // client.
  add("solution's invitation", supplier, company,
      "SELECT supplier_quotes.request_id FROM supplier_quotes JOIN quote_requests "
      "ON quote_requests.id = supplier_quotes.request_id JOIN solutions ON solutions.id = quote_requests.solution_id "
      "WHERE supplier_quotes.supplier_id = ?1 AND solutions.organization_id = ?2");
  add("catalogue", supplier, supplier2, "SELECT id FROM catalogs WHERE supplier_id = ?1 AND ?2 <> ''");
  add("product", supplier, supplier2,
      "SELECT products.id FROM products JOIN catalogs ON catalogs.id = products.catalog_id "
      "WHERE catalogs.supplier_id = ?1 AND ?2 <> '' ORDER BY products.id");
  // An unpaid charge comes first if there is one, since the row tries to pay it.
  add("charge", org, company,
      "SELECT id FROM charges WHERE payer_id = ?1 AND ?2 <> '' ORDER BY status = 'unpaid' DESC, id");
  // The two organizations change places here: the company paid, and org is the one refused.
  add("receipt", company, org,
      "SELECT payments.receipt_file_id FROM payments JOIN charges ON charges.id = payments.charge_id "
      "WHERE charges.payer_id = ?1 AND ?2 <> '' ORDER BY payments.id");
  // Found through the file's own owner_id, not through a vehicle that uses the file.
  add("licence", org, company,
      "SELECT id FROM files WHERE owner_id = ?1 AND ?2 <> '' AND purpose = 'vehicle_licence' ORDER BY id");
  // Requests without an attachment are skipped, as there would be no file id to ask for.
  add("fleet attachment", org, company,
      "SELECT attachment_file_id FROM fleet_requests WHERE organization_id = ?1 AND ?2 <> '' "
      "AND attachment_file_id IS NOT NULL");
  // Cast to text because the records hold their ids as strings, ready to go into a path.
  add("notification", org, company,
      "SELECT CAST(id AS TEXT) FROM notifications WHERE user_id = ?1 AND ?2 <> '' ORDER BY id");
  // Both accounts are staff, and still neither may mark the other's notification as read.
  add("staff notification", "admin@dunvelo.test", "employee@dunvelo.test",
      "SELECT CAST(id AS TEXT) FROM notifications WHERE user_id = ?1 AND ?2 <> '' ORDER BY id");

  for (const OwnRule& rule : own_rules) {
    const Record& record = records[rule.record];
    const std::string_view call_text = rule.call;
    const auto space = call_text.find(' ');
    const std::string method(call_text.substr(0, space));
    std::string path(call_text.substr(space + 1));
    // Replaces the first {id} only, and each row has exactly one. It may also stand in the query,
    // as in "/products?catalog_id={id}". A row without it would make replace() throw, because
    // find() returns npos.
    path.replace(path.find("{id}"), 4, record.id);
    const auto body = rule.body ? std::optional<Json>(Json::parse(rule.body)) : std::nullopt;
    const auto what = std::string(rule.call) + " on the " + rule.record + " of " + record.owner;

    // The other client goes first. The owner's call may change or remove the record, as DELETE on
    // a product does, and a refusal after that would no longer show that ownership was checked.
    const auto by_other = call(method, path, body, as(record.other));
    // Both the status and the code are checked, so a 404 must carry NOT_FOUND, the same code that
    // an id naming nothing gets.
    if (rule.other == 'N') {
      EXPECT_EQ(by_other.status, 404) << what << " by " << record.other << ": " << by_other.body.dump();
      EXPECT_EQ(by_other.error_code(), "NOT_FOUND") << what << " by " << record.other;
    } else {
      EXPECT_EQ(by_other.status, 403) << what << " by " << record.other << ": " << by_other.body.dump();
      EXPECT_EQ(by_other.error_code(), "FORBIDDEN") << what << " by " << record.other;
    }

    const auto by_owner = call(method, path, body, as(record.owner));
    // An 'F' row tells the owner openly that the action is not theirs. They can see the record, so
    // hiding it behind a 404 would serve nothing.
    if (rule.own == 'F') {
      EXPECT_EQ(by_owner.status, 403) << what << " by its owner: " << by_owner.body.dump();
      EXPECT_EQ(by_owner.error_code(), "FORBIDDEN") << what << " by its owner";
    } else {
      // 409 and 422 count as let through: the call got past the question of who may act and failed
      // on the record's state or on the body. A 404 fails here, so the record must still be there
      // for its owner.
      EXPECT_TRUE(by_owner.status < 400 || by_owner.status == 409 || by_owner.status == 422)
          << what << " by its owner: " << by_owner.status << " " << by_owner.body.dump();
    }
  }
}

// Lists hold the caller's own records only: another client's never shows,
// on any page, while the owner's list holds them.
struct ListRule {
  // The path without a query string, because the test appends "?page=" itself.
  const char* list;
  // An email, or one of the names "driver2" and "supplier2", which the test replaces with accounts
  // found at run time. The same holds for `other`.
  const char* owner;
  const char* other;
  const char* owned;  // SQL: the owner's records (?1), as far as the other (?2) may not see them
};

// Each query leaves out what the other account may rightly see. For an organization's rentals that
// means bookings of the other's vehicles. `IS NOT ?2` is used there because a plain `<>` gives
// NULL for a vehicle without an owner and would drop those bookings.
const ListRule list_rules[] = {
    {"/delivery-orders", org, company, "SELECT id FROM delivery_orders WHERE organization_id = ?1 AND ?2 <> ''"},
    {"/delivery-orders", "driver@dunvelo.test", "driver2",
     "SELECT id FROM delivery_orders WHERE driver_id = ?1 AND ?2 <> '' AND deleted_at IS NULL"},
    {"/rentals", org, company,
     "SELECT rentals.id FROM rentals JOIN vehicles ON vehicles.id = rentals.vehicle_id "
     "WHERE rentals.organization_id = ?1 AND vehicles.owner_id IS NOT ?2"},
    {"/rentals", partner, partner2,
     "SELECT rentals.id FROM rentals JOIN vehicles ON vehicles.id = rentals.vehicle_id "
     "WHERE vehicles.owner_id = ?1 AND ?2 <> ''"},
    {"/vehicles", org, company, "SELECT id FROM vehicles WHERE owner_id = ?1 AND ?2 <> ''"},
    {"/vehicles", partner, partner2, "SELECT id FROM vehicles WHERE owner_id = ?1 AND ?2 <> ''"},
    {"/fleet-requests", org, company, "SELECT id FROM fleet_requests WHERE organization_id = ?1 AND ?2 <> ''"},
    {"/solution-requests", org, company, "SELECT id FROM solutions WHERE organization_id = ?1 AND ?2 <> ''"},
    {"/quote-requests", org, company, "SELECT id FROM quote_requests WHERE organization_id = ?1 AND ?2 <> ''"},
    {"/quote-requests", supplier, "supplier2",
     "SELECT request_id FROM supplier_quotes WHERE supplier_id = ?1 AND request_id NOT IN "
     "(SELECT request_id FROM supplier_quotes WHERE supplier_id = ?2)"},
    {"/catalogs", supplier, "supplier2", "SELECT id FROM catalogs WHERE supplier_id = ?1 AND ?2 <> ''"},
    {"/products", supplier, "supplier2",
     "SELECT products.id FROM products JOIN catalogs ON catalogs.id = products.catalog_id "
     "WHERE catalogs.supplier_id = ?1 AND ?2 <> ''"},
    {"/notifications", org, company, "SELECT CAST(id AS TEXT) FROM notifications WHERE user_id = ?1 AND ?2 <> ''"},
};

TEST_F(AccessMatrix, lists_never_show_another_clients_records) {
  add_second_partner(partner2);
  // The table is fixed at compile time, but which second driver and supplier exist is known only
  // from the database.
  const std::map<std::string, std::string> stand_ins = {{"driver2", another("driver", "driver@dunvelo.test")},
                                                        {"supplier2", another("supplier", supplier)}};
  const auto email = [&](const std::string& name) {
    const auto found = stand_ins.find(name);
    return found == stand_ins.end() ? name : found->second;
  };

  // Every page of a list.
  const auto listed = [&](const std::string& list, const std::string& who) {
    std::set<std::string> ids;
    // Pages count from 1, and the loop ends through the breaks below.
    for (int page = 1;; ++page) {
      const auto answer = call("GET", list + "?page=" + std::to_string(page), std::nullopt, as(who));
      // A failed page is reported and ends the reading. ASSERT cannot be used here, because
      // GoogleTest allows it only in functions that return void and this lambda returns the ids.
      EXPECT_EQ(answer.status, 200) << list << " for " << who << ": " << answer.body.dump();
      if (answer.status != 200) break;
      // Notification ids may come as JSON numbers; dump() turns 17 into "17", which matches the
      // CAST in that row's query.
      for (const auto& row : answer.body["data"])
        ids.insert(row["id"].is_string() ? row["id"].get<std::string>() : row["id"].dump());
      const auto& meta = answer.body["meta"];
      // With 45 records and 20 per page, page 3 is the last, as 60 >= 45. The total defaults to 0,
      // so an answer without one ends after the first page, and an empty page ends the loop
      // whatever the total says.
      if (answer.body["data"].empty() || page * meta.value("per_page", 20) >= meta.value("total", 0)) break;
    }
    return ids;
  };

  for (const ListRule& rule : list_rules) {
    const std::string owner = email(rule.owner);
    const std::string other = email(rule.other);
    std::set<std::string> owned;
    {
      // The inner block ends the query's statement before the list calls below are made.
      auto rows = db()->query(rule.owned, id_of(owner), id_of(other));
      while (rows.step()) owned.insert(rows.text(0));
    }
    // With nothing owned, the check on the other's list would pass without having compared
    // anything.
    ASSERT_FALSE(owned.empty()) << rule.list << ": " << owner << " has no records in the demo data";
    // The owner's list is read as well, since a list that shows nobody anything would pass the
    // check on the other. One match is enough: the query says what belongs to the owner, not all
    // that the list must show.
    const auto of_owner = listed(rule.list, owner);
    EXPECT_TRUE(std::ranges::any_of(owned, [&](const auto& id) { return of_owner.contains(id); }))
        << rule.list << " of " << owner << " shows none of its own records";
    // Walks all pages of the other's list and reports each foreign record by its id, going on
    // after the first.
    for (const auto& id : listed(rule.list, other))
      EXPECT_FALSE(owned.contains(id)) << rule.list << " of " << other << " shows " << id << " of " << owner;
  }
}

}  // namespace
}  // namespace dv::test

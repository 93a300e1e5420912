// Solutions: one table of every action for every kind of user in every
// status, then creation's checks, the offer and the answer to it, the charge
// and its receipts, shipments and quote requests made for a solution, who
// sees what, and a racing accept and decline.
#include <map>
#include <thread>
#include <vector>

#include "../pictures.hpp"
#include "harness.hpp"
#include "money/charges.hpp"

namespace dv::test {
namespace {

using namespace std::string_literals;

// These addresses double as the keys under which the fixture keeps each user's headers, and as the
// first column of the action table.
const char* const admin = "admin@dunvelo.test";
const char* const employee = "employee@dunvelo.test";
const char* const client = "org@dunvelo.test";
const char* const other_client = "company@dunvelo.test";
const char* const supplier = "supplier@dunvelo.test";
const char* const driver = "driver@dunvelo.test";

// One picture with some text after it, used for all uploads in this file whatever their purpose.
const std::string png = pictures::png(1200, 900) + " attachment";

// Fixture for the solution tests. It holds a signed-in user for every role, builds request bodies,
// and can take a solution to any status through the endpoints. Checks then go either through the
// API as a chosen user or straight to the database for things no answer shows.
class Solutions : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // Signed in once per test. The helpers take an email and look up its headers, so changing the
    // acting user is a matter of one argument.
    for (const char* email : {admin, employee, client, other_client, supplier, driver})
      who_[email] = bearer(sign_in(email));
    city_ = scalar("SELECT id FROM cities WHERE name_en = 'Khartoum'");
  }

  // Throws for an address that SetUp did not sign in, so a wrong name stops the test instead of
  // sending a request without a token.
  const httplib::Headers& as(const std::string& email) { return who_.at(email); }

  // No row and a NULL both give an empty string. The tests use this to check that a charge does
  // not exist or that a column was left unset.
  std::string scalar(const std::string& sql, const std::string& param = "") {
    auto row = param.empty() ? db()->query(sql) : db()->query(sql, param);
    return row.step() && !row.is_null(0) ? row.text(0) : std::string();
  }
  // For count queries, which return one row in any case; the result of step() is therefore not
  // looked at.
  std::int64_t count(const std::string& sql, const std::string& param) {
    auto row = db()->query(sql, param);
    row.step();
    return row.integer(0);
  }
  std::string user_id(const std::string& email) { return scalar("SELECT id FROM users WHERE email = ?", email); }
  std::string status_of(const std::string& id) { return scalar("SELECT status FROM solutions WHERE id = ?", id); }

  // The spaces around the description are there on purpose: a later test expects them to be
  // trimmed.
  Json new_solution(const std::string& for_whom = client) {
    return {{"description", "  Food baskets for 300 families  "},
            {"destination_city_id", city_},
            {"organization_id", user_id(for_whom)}};
  }

  std::string create(const std::string& by = admin) {
    Json body = new_solution();
    // A client's own request names no organization, because it is made for the client who is
    // signed in. Staff must name one.
    if (by == client) body.erase("organization_id");
    const Answer made = call("POST", "/solution-requests", body, as(by));
    EXPECT_EQ(made.status, 201) << made.body.dump();
    return made.body["data"]["id"];
  }

  Answer post(const std::string& id, const std::string& action, const Json& body, const std::string& by = admin,
              const httplib::Headers& extra = {}) {
    httplib::Headers headers = as(by);
    // Headers are a multimap, so this adds to the user's own headers, for example an idempotency
    // key, and replaces none of them.
    headers.insert(extra.begin(), extra.end());
    return call("POST", "/solution-requests/" + id + "/" + action, body, headers);
  }
  Answer move(const std::string& id, const std::string& to, const std::string& by = admin) {
    return post(id, "status", Json{{"to", to}}, by);
  }
  // A null note is left out of the body, while an empty one is sent, which removes the note of an
  // earlier offer.
  Answer offer(const std::string& id, double amount, const std::string& currency = "SDG", const Json& note = nullptr,
               const std::string& by = admin) {
    Json body = {{"amount", amount}, {"currency", currency}};
    if (!note.is_null()) body["note"] = note;
    return post(id, "offer", body, by);
  }
  // Returns the record as the given user sees it. Staff and clients receive different members for
  // the same solution.
  Json detail(const std::string& id, const std::string& by = admin) {
    return call("GET", "/solution-requests/" + id, {}, as(by)).body["data"];
  }

  // Empty until the offer is accepted, since that is what creates the charge.
  std::string charge_of(const std::string& id) {
    return scalar("SELECT id FROM charges WHERE kind = 'solution' AND subject_id = ?", id);
  }
  // Staff decide a receipt the client uploaded for the solution's charge.
  Answer decide_receipt(const std::string& id, const std::string& decision) {
    // A new receipt is made for each decision, so a rejection can be followed by a confirmation on
    // the same charge. Its id is needed for the path of the decision.
    const std::string receipt = money::seed_receipt(*db(), data_dir(), {charge_of(id)});
    // A rejection carries a reason, and a confirmation sends an empty object.
    const Json body = decision == "reject" ? Json{{"reason", "The amount did not arrive"}} : Json::object();
    return call("POST", "/payments/" + receipt + "/" + decision, body, as(admin));
  }

  // A complete order without an `organization_id`, as the solution already determines the client.
  // The car category and 40 kg are accepted together; tests replace single members to get a
  // refusal.
  Json order_body() {
    return {{"pickup", {{"lat", 15.6031}, {"lng", 32.5262}, {"address", "Khartoum"}}},
            {"dropoff", {{"lat", 15.6445}, {"lng", 32.4777}, {"address", "Omdurman"}}},
            {"category", "car"},
            {"weight_kg", 40},
            {"content", "carton"},
            {"quantity", 3},
            {"recipient_name", "Amna"},
            {"recipient_phone", "0912 345 678"}};
  }
  Json quote_body() {
    return {{"items", Json::array({{{"name", "Rice"}, {"quantity", 50}, {"unit", "kg"}}})},
            {"delivery_city_id", city_}};
  }

  // A solution of the client in a status, reached through the endpoints.
  std::string solution_in(const std::string& status) {
    // Walks the normal way step by step and stops at the wanted status, so the solution has the
    // history, offer and charge that belong to it. For `offered` that means create, move to
    // pricing, then make an offer of 1500.5.
    const std::string id = create();
    const std::vector<std::string> way = {"submitted",         "pricing",     "offered",  "accepted",
                                          "payment_confirmed", "in_progress", "completed"};
    for (const std::string& step : way) {
      // Creating the solution has already made it submitted, so there is nothing to do for this
      // step but stop or go on.
      if (step == "submitted") {
        if (status == step) break;
        continue;
      }
      // `declined` is not on the normal way. It branches off after the offer, at the point where
      // the solution would otherwise be accepted.
      if (step == "accepted" && status == "declined") {
        EXPECT_EQ(post(id, "decline", Json::object()).status, 200);
        break;
      }
      // Each remaining step matches one of the conditions below and fills this in. A step without
      // a matching condition would keep the default answer and fail the check for 200.
      Answer done;
      if (step == "pricing" || step == "in_progress" || step == "completed") done = move(id, step);
      if (step == "offered") done = offer(id, 1500.5);
      // The amount has to repeat the one offered in the step before, or the acceptance would be
      // refused as out of date.
      if (step == "accepted") done = post(id, "accept", Json{{"amount", 1500.5}});
      if (step == "payment_confirmed") done = decide_receipt(id, "confirm");
      EXPECT_EQ(done.status, 200) << step << ": " << done.body.dump();
      if (status == step) break;
    }
    // Read from the database rather than from the answers. It also catches a misspelt status,
    // which would match no step and run through to completed.
    EXPECT_EQ(status_of(id), status);
    return id;
  }

  // Turns an action name of the table into its request. Accepting uses the 1500.5 that
  // solution_in() offers, so a refusal in the table comes from the user or the status and not from
  // the amount.
  Answer act(const std::string& action, const std::string& by, const std::string& id) {
    if (action == "view") return call("GET", "/solution-requests/" + id, {}, as(by));
    if (action == "price") return move(id, "pricing", by);
    if (action == "offer") return offer(id, 2000, "USD", nullptr, by);
    if (action == "accept") return post(id, "accept", Json{{"amount", 1500.5}}, by);
    if (action == "decline") return post(id, "decline", Json::object(), by);
    if (action == "add_delivery") return post(id, "delivery-orders", order_body(), by);
    if (action == "add_quote_request") return post(id, "quote-requests", quote_body(), by);
    if (action == "start") return move(id, "in_progress", by);
    // What is left is `complete`. A new action needs its own condition above, or it would silently
    // be tested as this one.
    return move(id, "completed", by);
  }

  // Counts by user and link. Staff are sent to /admin/solutions/ and the client to /solutions/, so
  // the link also shows which side a message was written for.
  std::int64_t told(const std::string& email, const std::string& link) {
    auto row = db()->query("SELECT count(*) FROM notifications WHERE user_id = ? AND link = ?", user_id(email), link);
    row.step();
    return row.integer(0);
  }

  Answer upload(const std::string& by, const std::string& purpose = "attachment") {
    // Uses its own HTTP client because the file goes out as multipart form data and not as JSON.
    // The path therefore has to include the /api/v1 prefix.
    httplib::Client http("127.0.0.1", port());
    httplib::MultipartFormDataItems items = {{"purpose", purpose, "", ""}, {"file", png, "terms.png", "image/png"}};
    const auto result = http.Post("/api/v1/files", as(by), items);
    Answer answer;
    // Without a connection the result is empty and must not be dereferenced; the default answer
    // goes back instead.
    if (!result) return answer;
    answer.status = result->status;
    // Parsing without exceptions turns an unreadable body into a discarded value, so the test
    // reports the status instead of ending with an exception.
    answer.body = Json::parse(result->body, nullptr, false);
    return answer;
  }

  std::string city_;

 private:
  std::map<std::string, httplib::Headers> who_;
};

// One letter per status: submitted, pricing, offered, accepted, declined,
// payment_confirmed, in_progress, completed. y allowed, F 403 FORBIDDEN,
// S 409 SOLUTION_STATE, N 404 NOT_FOUND. The solutions are the client's and
// have no shipments.
const ActionRow table[] = {
    {admin, "view", "yyyyyyyy"},
    {admin, "price", "ySSSSSSS"},
    {admin, "offer", "SyySSSSS"},
    {admin, "accept", "SSySSSSS"},
    {admin, "decline", "SSySSSSS"},
    {admin, "add_delivery", "SSSSSSyS"},
    {admin, "add_quote_request", "SyyySyyS"},
    {admin, "start", "SSSSSySS"},
    {admin, "complete", "SSSSSSyS"},
    {employee, "view", "yyyyyyyy"},
    {employee, "price", "ySSSSSSS"},
    {employee, "offer", "SyySSSSS"},
    {employee, "accept", "SSySSSSS"},
    {employee, "decline", "SSySSSSS"},
    {employee, "add_delivery", "SSSSSSyS"},
    {employee, "add_quote_request", "SyyySyyS"},
    {employee, "start", "SSSSSySS"},
    {employee, "complete", "SSSSSSyS"},
    {client, "view", "yyyyyyyy"},
    {client, "price", "FFFFFFFF"},
    {client, "offer", "FFFFFFFF"},
    {client, "accept", "SSySSSSS"},
    {client, "decline", "SSySSSSS"},
    {client, "add_delivery", "FFFFFFFF"},
    {client, "add_quote_request", "FFFFFFFF"},
    {client, "start", "FFFFFFFF"},
    {client, "complete", "FFFFFFFF"},
    {other_client, "view", "NNNNNNNN"},
    {other_client, "price", "NNNNNNNN"},
    {other_client, "accept", "NNNNNNNN"},
    {other_client, "decline", "NNNNNNNN"},
    {other_client, "add_delivery", "NNNNNNNN"},
    {other_client, "complete", "NNNNNNNN"},
    {supplier, "view", "NNNNNNNN"},
    {supplier, "offer", "NNNNNNNN"},
    {supplier, "accept", "NNNNNNNN"},
    {supplier, "add_quote_request", "NNNNNNNN"},
    {driver, "view", "NNNNNNNN"},
    {driver, "accept", "NNNNNNNN"},
    {driver, "add_delivery", "NNNNNNNN"},
    {driver, "start", "NNNNNNNN"},
};
// The order differs from the letters of the table: `declined` is second here but fifth there. The
// array after this one translates, so index 1 leads to column 4. The two arrays must be changed
// together.
const char* const statuses[] = {"submitted", "declined",          "pricing",     "offered",
                                "accepted",  "payment_confirmed", "in_progress", "completed"};
// The table's column of each status above.
const int column_of[] = {0, 4, 1, 2, 3, 5, 6, 7};

// Tries every row of the table in all eight statuses, 41 rows and so 328 solutions. The letter
// decides what is expected: for a client who prices a submitted solution it is F, so the answer
// must be 403 and the status must remain submitted.
TEST_F(Solutions, every_action_for_every_user_in_every_status) {
  for (int s = 0; s < 8; ++s) {
    const int column = column_of[s];
    for (const ActionRow& row : table) {
      // Made anew for each try, because an allowed action moves the solution on and would spoil
      // the status for the next row.
      const std::string id = solution_in(statuses[s]);
      const std::string action = row.action;
      const Answer answer = act(action, row.who, id);
      const std::string what = std::string(row.who) + " " + action + " in " + statuses[s];
      const bool creates = action == "add_delivery" || action == "add_quote_request";
      // Adding an order or a quote request creates a record and answers 201; the other actions
      // answer 200.
      expect_as_table_says(answer, row.by_status[column], "SOLUTION_STATE", what, creates ? 201 : 200);
      if (row.by_status[column] != 'y') {
        EXPECT_EQ(status_of(id), statuses[s]) << what << ": a refused action changes nothing";
        continue;
      }
      // These answers describe the new order or quote request, so their id is not the solution's.
      if (creates) continue;
      EXPECT_EQ(answer.body["data"]["id"], id) << what;
      if (action == "view") {
        // A decline is offered under `accept`: the client answers the offer either way.
        auto expected = allowed_actions(table, row.who, column);
        std::erase(expected, "decline");
        // The actions offered to the user in the answer are compared with the same table that
        // decides what is allowed, so a button cannot appear for something the server would
        // refuse, nor be missing for something it permits.
        EXPECT_EQ(offered_actions(answer), expected) << what;
      }
    }
  }
}

// First the refusals, then one solution entered by the client and one entered by staff, with who
// is told, what is audited and who may open the attachment.
TEST_F(Solutions, creation_is_checked_and_tells_the_other_side) {
  const std::string file_of_client = upload(client).body["data"]["id"];
  const std::string file_of_employee = upload(employee).body["data"]["id"];
  const std::string file_of_company = upload(other_client).body["data"]["id"];
  // Uploaded for another purpose, to show that a file's purpose is checked as well as its owner.
  const std::string avatar_of_admin = upload(admin, "vehicle_photo").body["data"]["id"];
  // Closed directly in the database before the cases are built; the city still exists, so the
  // refusal is due to its being inactive.
  db()->run("UPDATE cities SET active = 0 WHERE name_en = 'Atbara'");
  const std::string closed_city = scalar("SELECT id FROM cities WHERE name_en = 'Atbara'");
  // Days are counted at two hours ahead of UTC, in the test as in the dates it expects to be
  // accepted. Plain UTC would be a day off between 22:00 and midnight.
  const std::string yesterday = scalar("SELECT date('now', '+2 hours', '-1 day')");

  struct Case {
    const char* name;
    const char* by;
    Json changes;  // merged into a good body; null members are removed
    int status;
    std::string error;  // code, or field:code
  };
  // Staff may attach files of staff and a client its own; the other combinations are refused as
  // invalid values, without saying that the file exists. Rows sent by a client, supplier or driver
  // drop `organization_id`, except the one where a client names another.
  const Case cases[] = {
      {"an inactive city", admin, {{"destination_city_id", closed_city}}, 422, "destination_city_id:invalid_value"},
      {"an unknown city",
       admin,
       {{"destination_city_id", std::string(26, 'C')}},
       422,
       "destination_city_id:invalid_value"},
      {"needed yesterday", client, {{"organization_id", nullptr}, {"needed_by", yesterday}}, 422, "needed_by:past"},
      {"another's attachment",
       client,
       {{"organization_id", nullptr}, {"attachment_file_id", file_of_company}},
       422,
       "attachment_file_id:invalid_value"},
      {"a staff file for the client",
       client,
       {{"organization_id", nullptr}, {"attachment_file_id", file_of_employee}},
       422,
       "attachment_file_id:invalid_value"},
      {"a client's file entered by staff",
       admin,
       {{"attachment_file_id", file_of_client}},
       422,
       "attachment_file_id:invalid_value"},
      {"a file of another purpose",
       admin,
       {{"attachment_file_id", avatar_of_admin}},
       422,
       "attachment_file_id:invalid_value"},
      {"staff without a client", admin, {{"organization_id", nullptr}}, 422, "organization_id:required"},
      {"staff naming a supplier",
       admin,
       {{"organization_id", user_id(supplier)}},
       422,
       "organization_id:invalid_value"},
      {"a client for another", client, {{"organization_id", user_id(other_client)}}, 403, "FORBIDDEN"},
      {"a supplier", supplier, {{"organization_id", nullptr}}, 403, "FORBIDDEN"},
      {"a driver", driver, {{"organization_id", nullptr}}, 403, "FORBIDDEN"},
      {"an empty description", admin, {{"description", "   "}}, 422, "description:too_small"},
  };
  // Taken before the refused requests, so a single row left behind by any of them shows in the
  // comparison after the loop.
  const std::string before = scalar("SELECT count(*) FROM solutions");
  for (const Case& c : cases) {
    Json body = new_solution();
    // A null removes the member instead of sending null, so a row can test a member that is
    // missing altogether.
    for (const auto& [key, value] : c.changes.items()) {
      if (value.is_null())
        body.erase(key);
      else
        body[key] = value;
    }
    const Answer answer = call("POST", "/solution-requests", body, as(c.by));
    EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body.dump();
    // An entry with a colon is a field error: "needed_by:past" means field `needed_by` with code
    // `past`. One without a colon is the error code of the whole answer.
    const auto colon = c.error.find(':');
    if (colon == std::string::npos) {
      EXPECT_EQ(answer.error_code(), c.error) << c.name;
    } else {
      EXPECT_EQ(answer.body["error"]["fields"][c.error.substr(0, colon)], c.error.substr(colon + 1)) << c.name;
    }
  }
  EXPECT_EQ(scalar("SELECT count(*) FROM solutions"), before) << "nothing refused was kept";

  // The client's own: numbered on, staff told, its attachment opens for it and staff only.
  const Answer mine = call("POST", "/solution-requests",
                           Json{{"description", "Cement"},
                                {"destination_city_id", city_},
                                {"needed_by", scalar("SELECT date('now', '+2 hours')")},
                                {"attachment_file_id", file_of_client}},
                           as(client));
  ASSERT_EQ(mine.status, 201) << mine.body.dump();
  const Json made = mine.body["data"];
  EXPECT_EQ(made["status"], "submitted");
  // Numbers run on over all clients. The new solution is left out of the maximum, so the expected
  // number is one more than the highest of the others.
  EXPECT_EQ(made["number"].get<std::int64_t>(),
            std::stoll(scalar("SELECT MAX(number) FROM solutions WHERE id <> ?", made["id"].get<std::string>())) + 1);
  // The client gets no organization member, as that is itself, and no word of quote requests. The
  // offer is absent and not null because none has been made.
  EXPECT_FALSE(made.contains("organization"));
  EXPECT_FALSE(made.contains("offer_amount"));
  EXPECT_FALSE(made.contains("quote_requests"));
  EXPECT_EQ(made["delivery_orders"], Json::array());
  EXPECT_EQ(made["history"].size(), 1u);
  const std::string id = made["id"];
  // The employee did nothing here and still hears of the new request, while the client is not told
  // of its own action.
  EXPECT_EQ(told(employee, "/admin/solutions/" + id), 1);
  EXPECT_EQ(told(client, "/solutions/" + id), 0);
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE subject_id = ?", id), 0) << "only staff actions are audited";
  EXPECT_EQ(call("GET", "/files/" + file_of_client, {}, as(employee)).status, 200);
  // Answered as not found, so another client does not learn that the file exists.
  EXPECT_EQ(call("GET", "/files/" + file_of_client, {}, as(other_client)).status, 404);

  // Staff enter one with a colleague's file: the client is told and may open the file.
  Json entered = new_solution();
  entered["attachment_file_id"] = file_of_employee;
  const Answer by_staff = call("POST", "/solution-requests", entered, as(admin));
  ASSERT_EQ(by_staff.status, 201) << by_staff.body.dump();
  const std::string staff_id = by_staff.body["data"]["id"];
  EXPECT_EQ(by_staff.body["data"]["description"], "Food baskets for 300 families");
  // Staff see the organization's name, or the user's own name where that is missing or empty.
  EXPECT_EQ(by_staff.body["data"]["organization"]["name"],
            scalar("SELECT COALESCE(NULLIF(organization_name, ''), name) FROM users WHERE email = ?", client));
  EXPECT_EQ(told(client, "/solutions/" + staff_id), 1);
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE action = 'solution.create' AND subject_id = ?", staff_id), 1);
  // The client neither uploaded this file nor could have attached it, but may open it now because
  // it belongs to a solution of theirs.
  EXPECT_EQ(call("GET", "/files/" + file_of_employee, {}, as(client)).status, 200);
  EXPECT_EQ(call("GET", "/files/" + file_of_employee, {}, as(other_client)).status, 404);
}

// The entry holds the complete offer before and after, even when only one part differs, so an
// earlier offer can be read back in full after it was replaced.
TEST_F(Solutions, each_offer_is_audited_with_the_one_it_replaced) {
  const std::string id = solution_in("pricing");
  struct Case {
    const char* what;
    double amount;
    const char* currency;
    Json note;
    Json audited;
  };
  const Json first = {{"amount", 1500.5}, {"currency", "SDG"}, {"note", "Including transport"}};
  const Json reworded = {{"amount", 1500.5}, {"currency", "SDG"}, {"note", "Transport and loading"}};
  // The rows follow one another on the same solution: the new offer of one row is the old offer of
  // the next. Only the first has a status change, from pricing to offered, since a later offer
  // leaves the status as it is. The empty note of the last row is audited as null.
  const Case cases[] = {
      {"first",
       1500.5,
       "SDG",
       "Including transport",
       {{"status", {"pricing", "offered"}}, {"offer", {nullptr, first}}}},
      {"only the note", 1500.5, "SDG", "Transport and loading", {{"offer", {first, reworded}}}},
      {"amount and currency, note removed",
       2200,
       "USD",
       "",
       {{"offer", {reworded, {{"amount", 2200}, {"currency", "USD"}, {"note", nullptr}}}}}},
  };
  for (const Case& c : cases) {
    const Answer answer = offer(id, c.amount, c.currency, c.note);
    // Fatal, because every later row expects this offer to be the one it replaces.
    ASSERT_EQ(answer.status, 200) << c.what << ": " << answer.body.dump();
    const Json entry = last_audit(id);
    EXPECT_EQ(entry["action"], "solution.offer") << c.what;
    EXPECT_EQ(entry["changes"], c.audited) << c.what;
  }
}

// An acceptance must repeat the amount that is on offer at that moment. This keeps a client from
// agreeing to a sum that was changed while the page was open, and the charge takes its amount and
// currency from the current offer.
TEST_F(Solutions, an_offer_is_answered_only_as_it_stands_and_the_charge_follows_it) {
  const std::string id = solution_in("pricing");
  ASSERT_EQ(offer(id, 1500.5, "SDG", "Including transport").status, 200);
  EXPECT_EQ(detail(id, client)["offer_note"], "Including transport");
  // A changed offer replaces the amount, the currency and the note; an empty note removes it.
  const Answer changed = offer(id, 2200, "USD", "");
  ASSERT_EQ(changed.status, 200) << changed.body.dump();
  const Json now = detail(id, client);
  EXPECT_EQ(now["offer_amount"], 2200);
  EXPECT_EQ(now["currency"], "USD");
  EXPECT_TRUE(now["offer_note"].is_null());
  // Each offer adds its own entry to the history although the status was already `offered` the
  // second time.
  int offered = 0;
  for (const Json& entry : now["history"]) offered += entry["status"] == "offered";
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(told(client, "/solutions/" + id), 4);  // entered by staff, pricing, and each offer

  // The client answering the old offer is told it changed; nothing is charged.
  for (const Json& stale : {Json(1500.5), Json("1500.50"), Json(2200.01), Json(2199.99)}) {
    // The old amount fails as a number and as text, and so do amounts one hundredth above and
    // below the current 2200. The comparison is exact and not a matter of rounding.
    const Answer refused = post(id, "accept", Json{{"amount", stale}}, client);
    EXPECT_EQ(refused.status, 409) << stale;
    EXPECT_EQ(refused.error_code(), "OFFER_CHANGED") << stale;
  }
  EXPECT_EQ(status_of(id), "offered");
  // A refused acceptance must leave no charge, which shows here as an empty id.
  EXPECT_EQ(charge_of(id), "");

  // The amount as received, as text or as a number, accepts it.
  const Answer accepted = post(id, "accept", Json{{"amount", "2200.00"}}, client);
  ASSERT_EQ(accepted.status, 200) << accepted.body.dump();
  const Json charge = accepted.body["data"]["charge"];
  EXPECT_EQ(charge["amount"], 2200);
  EXPECT_EQ(charge["currency"], "USD");
  EXPECT_EQ(charge["can_pay"], true);
  // A NULL comes back as an empty string, so this checks that the column is not set.
  EXPECT_EQ(scalar("SELECT due_at FROM charges WHERE id = ?", charge_of(id)), "")
      << "a solution's charge has no deadline";
  EXPECT_EQ(scalar("SELECT payer_id FROM charges WHERE id = ?", charge_of(id)), user_id(client));
  // Exactly one message: what staff themselves did before, creating, pricing and offering, was not
  // sent to them.
  EXPECT_EQ(told(employee, "/admin/solutions/" + id), 1) << "staff hear the client's answer";
  // The acceptance came from the client and is therefore not audited. The decline at the end of
  // this test is recorded by staff and is.
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE subject_id = ? AND action = 'solution.accept'", id), 0);
  // Staff see the charge too, paying for the client.
  EXPECT_EQ(detail(id)["charge"]["can_pay"], true);

  // A staff member recording a decline by phone keeps the offer and charges nothing.
  const std::string declined = solution_in("offered");
  ASSERT_EQ(post(declined, "decline", Json::object()).status, 200);
  const Json record = detail(declined, client);
  EXPECT_EQ(record["status"], "declined");
  // The offer stays readable after the decline, so it remains known what was turned down.
  EXPECT_EQ(record["offer_amount"], 1500.5);
  EXPECT_FALSE(record.contains("charge"));
  EXPECT_EQ(charge_of(declined), "");
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE subject_id = ? AND action = 'solution.decline'", declined), 1);
}

// The solution follows the decision on its receipt. A confirmation moves it on without a further
// step by staff, while a rejection leaves it accepted and payable.
TEST_F(Solutions, a_confirmed_receipt_confirms_the_payment_and_a_rejected_one_waits_for_another) {
  const std::string id = solution_in("accepted");
  const Answer rejected = decide_receipt(id, "reject");
  ASSERT_EQ(rejected.status, 200) << rejected.body.dump();
  EXPECT_EQ(status_of(id), "accepted");
  // The client must be able to send another receipt, so the charge has to stay open after the
  // rejection.
  EXPECT_EQ(detail(id, client)["charge"]["can_pay"], true);

  // Decides a second, newly made receipt for the same charge.
  const Answer confirmed = decide_receipt(id, "confirm");
  ASSERT_EQ(confirmed.status, 200) << confirmed.body.dump();
  const Json record = detail(id, client);
  EXPECT_EQ(record["status"], "payment_confirmed");
  EXPECT_EQ(record["history"].back()["status"], "payment_confirmed");
  EXPECT_EQ(record["charge"]["can_pay"], false);
  // Paid but not yet started: quote requests may be added and work may begin, while shipments have
  // to wait until it is in progress.
  EXPECT_EQ(detail(id)["actions"], Json::array({"add_quote_request", "start"}));
}

TEST_F(Solutions, shipments_are_free_go_to_drivers_and_hold_the_completion) {
  const std::string id = solution_in("in_progress");
  // The same key goes with both of the next requests, as when a browser repeats one after a lost
  // connection.
  const auto keyed = httplib::Headers{{"Idempotency-Key", "5e1d0a9c-shipment"}};
  const Answer first = post(id, "delivery-orders", order_body(), admin, keyed);
  ASSERT_EQ(first.status, 201) << first.body.dump();
  // The repeated request must return the first order with the same status as before and must not
  // create a second one, which the count below confirms.
  const Answer again = post(id, "delivery-orders", order_body(), admin, keyed);
  EXPECT_EQ(again.status, 201);
  EXPECT_EQ(again.body["data"]["id"], first.body["data"]["id"]);
  const std::string order = first.body["data"]["id"];
  EXPECT_EQ(count("SELECT count(*) FROM delivery_orders WHERE solution_id = ?", id), 1);

  // The client's own order, with no fee and nothing to pay; the drivers of its category see it at once.
  const Answer seen = call("GET", "/delivery-orders/" + order, {}, as(client));
  ASSERT_EQ(seen.status, 200) << seen.body.dump();
  EXPECT_EQ(seen.body["data"]["status"], "available");
  EXPECT_TRUE(seen.body["data"]["fee"].is_null());
  // Accepts either form, a charge that is absent or one that is null. The database check after it
  // makes sure that none exists.
  EXPECT_FALSE(seen.body["data"].contains("charge") && !seen.body["data"]["charge"].is_null());
  EXPECT_EQ(count("SELECT count(*) FROM charges WHERE subject_id = ?", order), 0);
  EXPECT_EQ(call("GET", "/delivery-orders/" + order, {}, as(driver)).status, 200);
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE action = 'order.create' AND subject_id = ?", order), 1);

  struct Case {
    const char* name;
    Json changes;
    std::string field, code;
  };
  // The motorbike row changes both category and weight, as the limit belongs to the category. The
  // first row names a client other than the solution's own, which must not redirect the shipment.
  const Case cases[] = {
      {"another client", {{"organization_id", user_id(other_client)}}, "organization_id", "invalid_value"},
      {"too heavy for a motorbike", {{"category", "motorbike"}, {"weight_kg", 900}}, "weight_kg", "too_heavy"},
      {"no recipient", {{"recipient_name", ""}}, "recipient_name", "too_small"},
  };
  for (const Case& c : cases) {
    Json body = order_body();
    // Replaces members the body has and adds those it lacks, such as `organization_id`.
    body.update(c.changes);
    const Answer refused = post(id, "delivery-orders", body);
    EXPECT_EQ(refused.status, 422) << c.name << ": " << refused.body.dump();
    EXPECT_EQ(refused.body["error"]["fields"][c.field], c.code) << c.name;
  }
  Json named = order_body();
  named["organization_id"] = user_id(client);
  ASSERT_EQ(post(id, "delivery-orders", named).status, 201) << "naming its own client is fine";
  // The first order and the named one. The repeated request and the three refused ones added
  // nothing.
  EXPECT_EQ(count("SELECT count(*) FROM delivery_orders WHERE solution_id = ?", id), 2);

  // Completion waits for every shipment: the refusal names those under way.
  const Answer open = move(id, "completed");
  EXPECT_EQ(open.status, 409);
  EXPECT_EQ(open.error_code(), "SOLUTION_SHIPMENTS_OPEN");
  // Builds the list as the message is expected to show it, for example "#12, #13" for orders 12
  // and 13. The inner query sorts by number before the values are joined.
  const std::string numbers = scalar(
      "SELECT group_concat('#' || number, ', ') FROM (SELECT number FROM delivery_orders WHERE solution_id = ? "
      "ORDER BY number)",
      id);
  EXPECT_NE(open.body["error"]["message"].get<std::string>().find(numbers), std::string::npos) << open.body.dump();
  EXPECT_EQ(status_of(id), "in_progress");

  // Its driver delivers it and earns nothing here: the solution's charge paid for it.
  db()->run("UPDATE delivery_orders SET status = 'shipped', driver_id = ? WHERE id = ?", user_id(driver), order);
  httplib::Client http("127.0.0.1", port());
  // Marking an order delivered is sent as a form together with a photo as proof, so it cannot go
  // through the JSON helper.
  const httplib::MultipartFormDataItems items = {
      {"to", "delivered", "", ""}, {"proof", pictures::jpeg(1600, 1200) + " goods", "proof.jpg", "image/jpeg"}};
  const auto delivered = http.Post("/api/v1/delivery-orders/" + order + "/status", as(driver), items);
  ASSERT_TRUE(delivered);
  ASSERT_EQ(delivered->status, 200) << delivered->body;
  EXPECT_EQ(count("SELECT count(*) FROM earnings WHERE subject_id = ?", order), 0);
  // Empty means NULL: no share for the driver was worked out, in keeping with the missing row in
  // `earnings`.
  EXPECT_EQ(scalar("SELECT driver_net FROM delivery_orders WHERE id = ?", order), "");
  // Cancels the other shipment. A cancelled one no longer holds up the completion, so with one
  // delivered and one cancelled the next step must succeed.
  db()->run("UPDATE delivery_orders SET status = 'cancelled' WHERE solution_id = ? AND id <> ?", id, order);
  const Answer done = move(id, "completed");
  ASSERT_EQ(done.status, 200) << done.body.dump();
  const Json listed = detail(id, client)["delivery_orders"];
  ASSERT_EQ(listed.size(), 2u);
  // The shipments come in the order they were created, the delivered one first.
  EXPECT_EQ(listed[0]["id"], order);
  EXPECT_EQ(listed[0]["status"], "delivered");
  EXPECT_EQ(listed[1]["status"], "cancelled");
}

// Staff ask suppliers for prices behind the client's back in the literal sense: the request
// belongs to the solution and names no organization. What each side sees of it is checked in turn.
TEST_F(Solutions, quote_requests_of_a_solution_are_the_staffs_and_the_asked_suppliers_alone) {
  const std::string id = solution_in("pricing");
  Json named = quote_body();
  // Even the solution's own client is refused here, unlike for a shipment, because such a quote
  // request has no client.
  named["organization_id"] = user_id(client);
  const Answer refused = post(id, "quote-requests", named);
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.body["error"]["fields"]["organization_id"], "invalid_value");
  Json late = quote_body();
  late["needed_by"] = scalar("SELECT date('now', '+2 hours', '-1 day')");
  EXPECT_EQ(post(id, "quote-requests", late).body["error"]["fields"]["needed_by"], "past");

  const Answer made = post(id, "quote-requests", quote_body(), employee);
  ASSERT_EQ(made.status, 201) << made.body.dump();
  const std::string request = made.body["data"]["id"];
  EXPECT_EQ(scalar("SELECT solution_id FROM quote_requests WHERE id = ?", request), id);
  // Empty means NULL, so nothing that lists requests by organization can lead the client to this
  // one.
  EXPECT_EQ(scalar("SELECT organization_id FROM quote_requests WHERE id = ?", request), "");
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE action = 'quote.create' AND subject_id = ?", request), 1);
  // Staff find the request on the solution as a short entry with id, number and status.
  EXPECT_EQ(detail(id)["quote_requests"],
            Json::array({{{"id", request}, {"number", made.body["data"]["number"]}, {"status", "submitted"}}}));
  EXPECT_EQ(call("GET", "/quote-requests/" + request, {}, as(admin)).body["data"]["solution_id"], id);

  // The client never learns of it.
  EXPECT_FALSE(detail(id, client).contains("quote_requests"));
  EXPECT_EQ(call("GET", "/quote-requests/" + request, {}, as(client)).status, 404);
  // The list is copied into a Json of its own. Looping over a reference into the answer would
  // leave it dangling, since the temporary answer is gone before the first round.
  for (const Json& entry : Json(call("GET", "/quote-requests?per_page=100", {}, as(client)).body["data"]))
    EXPECT_NE(entry["id"], request);

  // A supplier asked sees the request without a client, and never the solution.
  const Answer sent =
      call("POST", "/quote-requests/" + request + "/send", Json{{"supplier_ids", {user_id(supplier)}}}, as(admin));
  ASSERT_EQ(sent.status, 200) << sent.body.dump();
  const Answer asked = call("GET", "/quote-requests/" + request, {}, as(supplier));
  ASSERT_EQ(asked.status, 200);
  // The supplier learns neither who the goods are for nor that a solution stands behind the
  // request.
  EXPECT_FALSE(asked.body["data"].contains("organization"));
  EXPECT_FALSE(asked.body["data"].contains("solution_id"));
  EXPECT_EQ(call("GET", "/solution-requests/" + id, {}, as(supplier)).status, 404);
}

TEST_F(Solutions, lists_show_each_user_what_is_theirs) {
  const std::string own = solution_in("offered");
  // Entered for a second client, so there is a record that the first client's list must leave out.
  Json other = new_solution(other_client);
  const Answer theirs = call("POST", "/solution-requests", other, as(admin));
  ASSERT_EQ(theirs.status, 201);
  const std::string other_id = theirs.body["data"]["id"];

  const Answer staff = call("GET", "/solution-requests?status=offered", {}, as(employee));
  ASSERT_EQ(staff.status, 200);
  EXPECT_EQ(staff.body["meta"]["per_page"], 20);
  // Fewer members than the full record, but with the client's name, which staff need to tell the
  // rows apart.
  const Json first = staff.body["data"][0];
  EXPECT_EQ(first["id"], own) << "newest first";
  EXPECT_EQ(first["offer_amount"], 1500.5);
  EXPECT_EQ(first["currency"], "SDG");
  EXPECT_TRUE(first["organization"].contains("name"));
  for (const char* member : {"number", "status", "description", "city_ar", "city_en", "created_at"})
    EXPECT_TRUE(first.contains(member)) << member;
  for (const Json& entry : staff.body["data"]) EXPECT_EQ(entry["status"], "offered");

  const Answer mine = call("GET", "/solution-requests?per_page=100", {}, as(client));
  ASSERT_EQ(mine.status, 200);
  bool saw_own = false;
  for (const Json& entry : mine.body["data"]) {
    // Checked for every row of the page, whereas finding the client's own solution takes just one
    // match, gathered in `saw_own`.
    EXPECT_NE(entry["id"], other_id);
    EXPECT_FALSE(entry.contains("organization"));
    saw_own = saw_own || entry["id"] == own;
  }
  EXPECT_TRUE(saw_own);
  // The total is that of the client's own solutions and not of all, so the page count does not
  // give away how many others there are.
  EXPECT_EQ(mine.body["meta"]["total"],
            count("SELECT count(*) FROM solutions WHERE organization_id = ?", user_id(client)));
  // Before an offer there is none to show.
  const Answer fresh = call("GET", "/solution-requests?status=submitted", {}, as(admin));
  // The solution made for the other client above is still submitted, so this list has at least one
  // row to look at.
  EXPECT_FALSE(fresh.body["data"][0].contains("offer_amount"));

  struct Case {
    const char* who;
    const char* query;
    int status;
  };
  // `cancelled` exists for delivery orders but is no status of a solution, so the filter refuses
  // it instead of returning an empty list. Suppliers and drivers have no list at all.
  const Case cases[] = {{admin, "?status=cancelled", 422}, {supplier, "", 403}, {driver, "", 403}};
  for (const Case& c : cases) {
    const Answer answer = call("GET", "/solution-requests"s + c.query, {}, as(c.who));
    EXPECT_EQ(answer.status, c.status) << c.who << c.query;
  }
  EXPECT_EQ(call("GET", "/solution-requests?status=cancelled", {}, as(admin)).body["error"]["fields"]["status"],
            "invalid_value");
  EXPECT_EQ(call("GET", "/solution-requests/" + std::string(26, 'Z'), {}, as(admin)).status, 404);
}

// Sends two conflicting requests from two threads. Either may come first, so the test does not
// expect a certain winner but checks that the records agree with whichever one won.
TEST_F(Solutions, of_an_accept_and_a_decline_at_once_exactly_one_wins) {
  // Several rounds give both orders a chance to occur.
  for (int round = 0; round < 4; ++round) {
    const std::string id = solution_in("offered");
    // Both places exist before the threads start, and each thread writes only its own, so no lock
    // is needed.
    std::vector<Answer> answers(2);
    std::thread accept([&] { answers[0] = post(id, "accept", Json{{"amount", 1500.5}}, client); });
    std::thread decline([&] { answers[1] = post(id, "decline", Json::object(), employee); });
    accept.join();
    decline.join();
    const int won = (answers[0].status == 200) + (answers[1].status == 200);
    // Fatal, because with two winners or none the lines after this could not tell which answer
    // lost.
    ASSERT_EQ(won, 1) << answers[0].body.dump() << answers[1].body.dump();
    const Answer& lost = answers[0].status == 200 ? answers[1] : answers[0];
    EXPECT_EQ(lost.status, 409);
    // The loser is told that the status no longer fits, just as if it had come much later.
    EXPECT_EQ(lost.error_code(), "SOLUTION_STATE");
    const bool accepted = answers[0].status == 200;
    EXPECT_EQ(status_of(id), accepted ? "accepted" : "declined");
    // A charge exists only if the acceptance won. A decline that won must not leave one behind
    // from the other request.
    EXPECT_EQ(count("SELECT count(*) FROM charges WHERE subject_id = ?", id), accepted ? 1 : 0);
    // Submitted, pricing, offered and one answer. A fifth entry would mean that the losing request
    // had written something too.
    EXPECT_EQ(count("SELECT count(*) FROM solution_history WHERE solution_id = ?", id), 4);
  }
  // A client's accept against a new offer from staff: the one judged later sees the other's change.
  const std::string id = solution_in("offered");
  std::vector<Answer> answers(2);
  std::thread accept([&] { answers[0] = post(id, "accept", Json{{"amount", 1500.5}}, client); });
  std::thread change([&] { answers[1] = offer(id, 1800); });
  accept.join();
  change.join();
  // If the acceptance was first, the solution is no longer open to an offer. If the offer of 1800
  // was first, the 1500.5 sent by the client is out of date and nothing is accepted at the old
  // amount.
  if (answers[0].status == 200) {
    EXPECT_EQ(answers[1].error_code(), "SOLUTION_STATE");
  } else {
    EXPECT_EQ(answers[0].error_code(), "OFFER_CHANGED");
    EXPECT_EQ(answers[1].status, 200);
  }
}

}  // namespace
}  // namespace dv::test

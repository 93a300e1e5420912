// Procurement: one table of every quote-request action for every kind of
// user in every status, then sending, quoting, the award and the close, the
// races between staff, the request's own checks, who sees which request,
// and the supplier directory, catalogues and products.
#include <algorithm>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "../pictures.hpp"
#include "files/store.hpp"
#include "harness.hpp"

namespace dv::test {
namespace {

using namespace std::string_literals;

// The words after the picture data make these bytes differ from a plain generated picture of the
// same size.
const std::string png = pictures::png(1200, 900) + " product picture";
// These constants name the part an account plays here, not its role: "invited" and "uninvited" are
// both active suppliers, and the difference is that no test succeeds in sending a request to the
// second.
const char* const admin = "admin@dunvelo.test";
const char* const employee = "employee@dunvelo.test";
const char* const client = "org@dunvelo.test";
const char* const other_client = "company@dunvelo.test";
const char* const invited = "supplier@dunvelo.test";
const char* const uninvited = "it.supplier@dunvelo.test";
const char* const driver = "driver@dunvelo.test";

// The helpers bring requests into a status through the endpoints, as users would, and read the
// database directly where a result must not depend on what some account may see.
class Procurement : public ApiTest {
 protected:
  void SetUp() override {
    // Must come first: the sign-ins and the query below need what the base fixture sets up.
    ApiTest::SetUp();
    // Each account signs in once per test and its headers are reused, so an account used with as()
    // has to be in this list.
    for (const char* email : {admin, employee, client, other_client, invited, uninvited, driver,
                              "food.supplier@dunvelo.test", "cement.supplier@dunvelo.test"})
      who_[email] = bearer(sign_in(email));
    auto row = db()->query("SELECT id FROM cities WHERE name_en = 'Khartoum'");
    row.step();
    city_ = row.text(0);
  }

  // at() throws for an account that SetUp did not sign in, where operator[] would add empty
  // headers and turn a slip into a 401. It also leaves the map unchanged, so two threads may call
  // it at once.
  const httplib::Headers& as(const std::string& email) { return who_.at(email); }

  std::string user_id(const std::string& email) {
    auto row = db()->query("SELECT id FROM users WHERE email = ?", email);
    return row.step() ? row.text(0) : std::string();
  }

  // The default quantities 10 and 2.5 are behind the totals expected later: at unit prices 100 and
  // 40 they make 1000 + 100 = 1100.
  Json new_request(const Json& items = Json::array({{{"name", "Cement"}, {"quantity", 10}, {"unit", "package"}},
                                                    {{"name", "Sand"}, {"quantity", 2.5}, {"unit", "kg"}}})) {
    return Json{{"items", items}, {"delivery_city_id", city_}, {"organization_id", user_id(client)}};
  }

  std::string create(const std::string& as_who = admin) {
    const Answer made = call("POST", "/quote-requests", new_request(), as(as_who));
    // EXPECT and not ASSERT, because a googletest ASSERT can only be used in a function returning
    // void.
    EXPECT_EQ(made.status, 201) << made.body.dump();
    return made.body["data"]["id"];
  }

  // Hands the server user ids made from emails, without checking roles, so a test can also send to
  // an account that is no supplier.
  Answer send(const std::string& id, const std::vector<std::string>& emails, const std::string& by = admin) {
    Json ids = Json::array();
    for (const auto& email : emails) ids.push_back(user_id(email));
    return call("POST", "/quote-requests/" + id + "/send", Json{{"supplier_ids", ids}}, as(by));
  }

  Json detail(const std::string& id, const std::string& by = admin) {
    return call("GET", "/quote-requests/" + id, {}, as(by)).body["data"];
  }

  // A full quote of `supplier` at these unit prices, one per item in order.
  Answer quote(const std::string& id, const std::string& supplier, const std::vector<double>& prices,
               const std::string& currency = "SDG") {
    // Items are read as admin, since the account that quotes may not be allowed to see the
    // request. The refusal under test then comes from the PUT itself.
    const Json items = detail(id)["items"];
    Json lines = Json::array();
    // Stops at the shorter of the two lists, so extra prices are dropped and missing ones leave
    // items without a line.
    for (std::size_t i = 0; i < prices.size() && i < items.size(); ++i)
      lines.push_back({{"item_id", items[i]["id"]}, {"unit_price", prices[i]}});
    return call("PUT", "/quote-requests/" + id + "/my-quote", Json{{"currency", currency}, {"lines", lines}},
                as(supplier));
  }

  // The quote of a supplier on a request, as staff see it.
  Json quote_of(const std::string& id, const std::string& supplier) {
    // The Json copy keeps the rows alive during the loop; a reference into the temporary answer
    // would dangle.
    for (const Json& one : Json(call("GET", "/quote-requests/" + id + "/quotes", {}, as(admin)).body["data"]))
      if (one["supplier"]["id"] == user_id(supplier)) return one;
    // Null means that the supplier was not asked; a supplier asked but silent has a quote with
    // status "invited".
    return nullptr;
  }

  // A request for the client in a status, reached through the endpoints:
  // from `open` on, the invited supplier has quoted.
  std::string request_in(const std::string& status) {
    // The request is made by the admin on behalf of the client, so the client owns it although it
    // did not send it. A fresh one is built on each call, so a test may change it freely.
    const std::string id = create();
    if (status == "submitted") return id;
    EXPECT_EQ(send(id, {invited}).status, 200);
    EXPECT_EQ(quote(id, invited, {100, 40}).status, 200);
    // Stays empty for "open", which needs no further step, so the check below covers just the
    // award and the close.
    std::optional<Answer> settled;
    if (status == "awarded")
      settled =
          call("POST", "/quote-requests/" + id + "/award", Json{{"quote_id", quote_of(id, invited)["id"]}}, as(admin));
    if (status == "closed") settled = call("POST", "/quote-requests/" + id + "/close", Json::object(), as(admin));
    if (settled) {
      EXPECT_EQ(settled->status, 200) << settled->body.dump();
    }
    return id;
  }

  // Performs one action of the table as the given user with input that would be valid in the right
  // status, so a refusal comes from the role or the status and not from the body.
  Answer act(const std::string& action, const std::string& by, const std::string& id) {
    const std::string path = "/quote-requests/" + id;
    if (action == "view") return call("GET", path, {}, as(by));
    // Sends to a supplier that request_in has not asked, so a permitted sending has a real effect.
    if (action == "send") return send(id, {"food.supplier@dunvelo.test"}, by);
    if (action == "award") {
      // A submitted request has no quotes yet, so a made-up id of the usual 26 characters is sent.
      // The table still expects QUOTE_STATE there, which means that the status is checked before
      // the quote id.
      const Json mine = quote_of(id, invited);
      return call("POST", path + "/award", Json{{"quote_id", mine.is_null() ? Json(std::string(26, 'Q')) : mine["id"]}},
                  as(by));
    }
    if (action == "close") return call("POST", path + "/close", Json::object(), as(by));
    // Reached for "quote" and for any other name, so a mistyped action in the table would be run
    // as a quote.
    return quote(id, by, {120, 30});
  }

  // Read from the table and not the endpoint, because it must work after an action by a user who
  // cannot see the request.
  std::string status_of(const std::string& id) {
    auto row = db()->query("SELECT status FROM quote_requests WHERE id = ?", id);
    return row.step() ? row.text(0) : std::string();
  }

  // Keyed by email, so an expected map states both who was asked and how each quote stands.
  // Suppliers who have not answered are included.
  std::map<std::string, std::string> quote_statuses(const std::string& id) {
    std::map<std::string, std::string> statuses;
    auto rows = db()->query(
        "SELECT u.email, q.status FROM supplier_quotes q JOIN users u ON u.id = q.supplier_id WHERE q.request_id = ?",
        id);
    while (rows.step()) statuses[rows.text(0)] = rows.text(1);
    return statuses;
  }

  // Counts by link, and the link contains the request id, so notifications about other requests do
  // not add to it.
  std::int64_t told(const std::string& email, const std::string& link) {
    auto row = db()->query("SELECT count(*) FROM notifications WHERE user_id = ? AND link = ?", user_id(email), link);
    row.step();
    return row.integer(0);
  }

  std::string city_;

 private:
  // Request headers by email, filled in SetUp and read through as().
  std::map<std::string, httplib::Headers> who_;
};

// One letter per status: submitted, open, awarded, closed. y allowed,
// F 403 FORBIDDEN, S 409 QUOTE_STATE, N 404 NOT_FOUND. The requests are the
// client's; from `open` on the invited supplier was asked and has quoted.
const ActionRow table[] = {
    {admin, "view", "yyyy"},         {admin, "send", "yySS"},         {admin, "award", "SySS"},
    {admin, "close", "yySS"},        {admin, "quote", "FFFF"},        {employee, "view", "yyyy"},
    {employee, "send", "yySS"},      {employee, "award", "SySS"},     {employee, "close", "yySS"},
    {employee, "quote", "FFFF"},     {client, "view", "yyyy"},        {client, "send", "FFFF"},
    {client, "award", "FFFF"},       {client, "close", "FFFF"},       {client, "quote", "FFFF"},
    {other_client, "view", "NNNN"},  {other_client, "send", "NNNN"},  {other_client, "award", "NNNN"},
    {other_client, "close", "NNNN"}, {other_client, "quote", "NNNN"}, {invited, "view", "Nyyy"},
    {invited, "send", "NFFF"},       {invited, "award", "NFFF"},      {invited, "close", "NFFF"},
    {invited, "quote", "NySS"},      {uninvited, "view", "NNNN"},     {uninvited, "send", "NNNN"},
    {uninvited, "award", "NNNN"},    {uninvited, "close", "NNNN"},    {uninvited, "quote", "NNNN"},
    {driver, "view", "FFFF"},        {driver, "send", "FFFF"},        {driver, "award", "FFFF"},
    {driver, "close", "FFFF"},       {driver, "quote", "FFFF"},
};
// The order must match the letters in the table above, since one index picks both the status and
// the letter.
const char* const statuses[] = {"submitted", "open", "awarded", "closed"};

// Seven users by five actions make 35 rows, and four statuses make 140 cases.
TEST_F(Procurement, every_action_for_every_user_in_every_status) {
  for (const ActionRow& row : table) {
    for (int i = 0; i < 4; ++i) {
      // A new request for each cell, because a permitted action such as the close would change the
      // status for the cells after it.
      const std::string id = request_in(statuses[i]);
      const Answer answer = act(row.action, row.who, id);
      const std::string what = std::string(row.who) + " " + row.action + " in " + statuses[i];
      // "QUOTE_STATE" is the error code that the letter S stands for in this table.
      expect_as_table_says(answer, row.by_status[i], "QUOTE_STATE", what);
      if (row.by_status[i] == 'y') {
        EXPECT_EQ(answer.body["data"]["id"], id) << what;
        // The detail lists exactly the actions the table allows this user now.
        if (std::string(row.action) == "view") {
          EXPECT_EQ(offered_actions(answer), allowed_actions(table, row.who, i)) << what;
        }
      } else {
        // A refused action changes nothing.
        EXPECT_EQ(status_of(id), statuses[i]) << what;
      }
    }
  }
}

// Three suppliers end up asked through two sendings that overlap in the invited one. The checks
// look for a second question to that supplier, a lost quote or a half-done sending.
TEST_F(Procurement, sending_asks_each_supplier_once_and_only_suppliers) {
  const std::string id = create();
  const std::string link = "/quotes/" + id;
  ASSERT_EQ(send(id, {invited, "food.supplier@dunvelo.test"}).status, 200);
  EXPECT_EQ(status_of(id), "open");
  ASSERT_EQ(quote(id, invited, {100, 40}).status, 200);
  // Asked again with a new one: the quote already given stays, one more is asked.
  const Answer again = send(id, {invited, "cement.supplier@dunvelo.test"}, employee);
  ASSERT_EQ(again.status, 200) << again.body.dump();
  // The invited supplier stays "quoted"; falling back to "invited" would mean that the second
  // sending had reset its quote.
  EXPECT_EQ(quote_statuses(id), (std::map<std::string, std::string>{{invited, "quoted"},
                                                                    {"food.supplier@dunvelo.test", "invited"},
                                                                    {"cement.supplier@dunvelo.test", "invited"}}));
  // Named in both sendings yet notified once.
  EXPECT_EQ(told(invited, link), 1);
  EXPECT_EQ(told("cement.supplier@dunvelo.test", link), 1);

  // Anyone but an active supplier spoils the whole sending.
  const Answer refused = send(id, {uninvited, client});
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.body["error"]["fields"]["supplier_ids"], "invalid_value");
  // The same supplier that was valid a moment ago is refused once suspended, now with nobody else
  // in the list to blame.
  db()->run("UPDATE users SET status = 'suspended' WHERE email = ?", std::string(uninvited));
  EXPECT_EQ(send(id, {uninvited}).body["error"]["fields"]["supplier_ids"], "invalid_value");
  EXPECT_EQ(quote_statuses(id).size(), 3u);

  std::vector<std::string> audited;
  {
    auto rows = db()->query("SELECT action FROM audit_log WHERE subject_id = ? ORDER BY id", id);
    while (rows.step()) audited.push_back(rows.text(0));
  }
  // Two entries for the two sendings that went through: the refused ones leave none, and neither
  // does the supplier's own quote.
  EXPECT_EQ(audited, (std::vector<std::string>{"quote.create", "quote.send", "quote.send"}));
}

// Quantities and prices are chosen so that line totals end in half a cent, which makes the
// rounding visible.
TEST_F(Procurement, a_quote_prices_every_item_once_and_the_server_adds_it_up) {
  const Json items = Json::array({{{"name", "Cement"}, {"quantity", 2.5}, {"unit", "package"}},
                                  {{"name", "Wire"}, {"quantity", 0.01}, {"unit", "kg"}},
                                  {{"name", "Nails"}, {"quantity", 3}, {"unit", "carton"}}});
  const Answer made = call("POST", "/quote-requests", new_request(items), as(admin));
  ASSERT_EQ(made.status, 201) << made.body.dump();
  const std::string id = made.body["data"]["id"];
  ASSERT_EQ(send(id, {invited, "food.supplier@dunvelo.test"}).status, 200);
  const Json ids = {made.body["data"]["items"][0]["id"], made.body["data"]["items"][1]["id"],
                    made.body["data"]["items"][2]["id"]};
  // Sends the lines as they are, unlike quote(), which pairs prices with the items in order and
  // could not build the faulty lists below.
  const auto put = [&](const Json& lines, const std::string& currency = "USD") {
    return call("PUT", "/quote-requests/" + id + "/my-quote", Json{{"currency", currency}, {"lines", lines}},
                as(invited));
  };
  struct Case {
    const char* what;
    Json lines;
    const char* field;
    const char* code;
  };
  // Comes from a request on which the same supplier has quoted, so the item is real and known to
  // it; the one thing wrong is the request it belongs to.
  const std::string foreign_item = detail(request_in("open"))["items"][0]["id"];
  // The doubled item comes in a list of three lines for three items, so comparing the counts would
  // not be enough to refuse it. A fault of a single line is reported under its index, one of the
  // whole list under "lines".
  const Case refused[] = {
      {"an item left out",
       Json::array({{{"item_id", ids[0]}, {"unit_price", 1}}, {{"item_id", ids[1]}, {"unit_price", 1}}}), "lines",
       "custom"},
      {"an item twice",
       Json::array({{{"item_id", ids[0]}, {"unit_price", 1}},
                    {{"item_id", ids[0]}, {"unit_price", 2}},
                    {{"item_id", ids[2]}, {"unit_price", 1}}}),
       "lines", "custom"},
      {"another request's item",
       Json::array({{{"item_id", ids[0]}, {"unit_price", 1}},
                    {{"item_id", foreign_item}, {"unit_price", 1}},
                    {{"item_id", ids[2]}, {"unit_price", 1}}}),
       "lines.1.item_id", "invalid_value"},
      {"a price of nothing",
       Json::array({{{"item_id", ids[0]}, {"unit_price", 0}},
                    {{"item_id", ids[1]}, {"unit_price", 1}},
                    {{"item_id", ids[2]}, {"unit_price", 1}}}),
       "lines.0.unit_price", "too_small"},
  };
  for (const Case& c : refused) {
    const Answer answer = put(c.lines);
    EXPECT_EQ(answer.status, 422) << c.what;
    EXPECT_EQ(answer.body["error"]["fields"][c.field], c.code) << c.what << answer.body.dump();
  }

  // 2.5 × 3.33 = 8.325 → 8.33; 0.01 × 0.5 = 0.005 → 0.01; 3 × 1000 = 3000.
  const Answer priced = put(Json::array({{{"item_id", ids[2]}, {"unit_price", 1000}},
                                         {{"item_id", ids[0]}, {"unit_price", 3.33}},
                                         {{"item_id", ids[1]}, {"unit_price", 0.5}}}),
                            "SDG");
  ASSERT_EQ(priced.status, 200) << priced.body.dump();
  const Json mine = priced.body["data"]["my_quote"];
  EXPECT_EQ(mine["status"], "quoted");
  EXPECT_EQ(mine["currency"], "SDG");
  // Lines are rounded before they are added: 8.33 + 0.01 + 3000 = 3008.34. Rounding the plain sum
  // 8.325 + 0.005 + 3000 would give 3008.33.
  EXPECT_DOUBLE_EQ(mine["total"].get<double>(), 3008.34);
  ASSERT_EQ(mine["lines"].size(), 3u);
  // The lines were sent with the third item first, so this shows that the answer follows the
  // request and not the sender.
  EXPECT_EQ(mine["lines"][0]["item_id"], ids[0]);  // in the order of the items
  EXPECT_DOUBLE_EQ(mine["lines"][0]["line_total"].get<double>(), 8.33);
  EXPECT_DOUBLE_EQ(mine["lines"][1]["line_total"].get<double>(), 0.01);
  EXPECT_FALSE(priced.body["data"].contains("organization")) << "a supplier does not learn the client";

  // Staff see it with the supplier; the other supplier's quote stays unanswered and apart.
  const Json staff_view = quote_of(id, invited);
  EXPECT_DOUBLE_EQ(staff_view["total"].get<double>(), 3008.34);
  EXPECT_EQ(staff_view["supplier"]["name"], "Khartoum Supplies Ltd");
  EXPECT_EQ(staff_view["supplier"]["city_en"], "Khartoum");
  const Json other = quote_of(id, "food.supplier@dunvelo.test");
  EXPECT_EQ(other["status"], "invited");
  // A quote not yet given has a null total, which staff can tell apart from a price of zero.
  EXPECT_TRUE(other["total"].is_null());
  EXPECT_TRUE(detail(id, "food.supplier@dunvelo.test")["my_quote"]["total"].is_null());
  // Comparing the quotes is for staff; a supplier who has quoted is refused even on this request.
  EXPECT_EQ(call("GET", "/quote-requests/" + id + "/quotes", {}, as(invited)).status, 403);

  // Ten million at the highest price is more than a total may hold.
  const Answer bulk =
      call("POST", "/quote-requests",
           new_request(Json::array({{{"name", "Sand"}, {"quantity", 10'000'000}, {"unit", "kg"}}})), as(admin));
  const std::string bulk_id = bulk.body["data"]["id"];
  ASSERT_EQ(send(bulk_id, {invited}).status, 200);
  // 10'000'000 × 1'000'000'000 is 10^16. The error is on "lines" and not on the price, since it is
  // the product that is too large; at a price of a million the total is 10^13 and is accepted.
  EXPECT_EQ(quote(bulk_id, invited, {1e9}).body["error"]["fields"]["lines"], "too_big");
  EXPECT_EQ(quote(bulk_id, invited, {1e6}).status, 200) << "ten trillion still fits";
}

TEST_F(Procurement, the_award_settles_every_quote_and_tells_each_supplier) {
  const std::string id = create();
  // The three suppliers stand for the three outcomes: quoted and lost, quoted and won, and asked
  // without an answer.
  ASSERT_EQ(send(id, {invited, "food.supplier@dunvelo.test", "cement.supplier@dunvelo.test"}).status, 200);
  ASSERT_EQ(quote(id, invited, {100, 40}).status, 200);
  ASSERT_EQ(quote(id, "food.supplier@dunvelo.test", {90, 40}, "USD").status, 200);
  // Takes the id as Json, so what quote_of returns can be passed on without conversion.
  const auto award = [&](const Json& quote_id) {
    return call("POST", "/quote-requests/" + id + "/award", Json{{"quote_id", quote_id}}, as(admin));
  };
  // Only a priced quote of this very request can win.
  EXPECT_EQ(award(quote_of(id, "cement.supplier@dunvelo.test")["id"]).body["error"]["fields"]["quote_id"],
            "invalid_value");
  // This quote is priced, open and from a supplier asked here as well, so belonging to another
  // request is its one flaw.
  const std::string elsewhere = request_in("open");
  EXPECT_EQ(award(quote_of(elsewhere, invited)["id"]).body["error"]["fields"]["quote_id"], "invalid_value");
  EXPECT_EQ(status_of(id), "open");

  const Answer awarded = award(quote_of(id, "food.supplier@dunvelo.test")["id"]);
  ASSERT_EQ(awarded.status, 200) << awarded.body.dump();
  EXPECT_EQ(awarded.body["data"]["status"], "awarded");
  // An awarded request offers even the admin no further action.
  EXPECT_EQ(awarded.body["data"]["actions"], Json::array());
  // The supplier that did not answer is settled too, so nobody is left at "invited" on a finished
  // request.
  EXPECT_EQ(quote_statuses(id), (std::map<std::string, std::string>{{invited, "not_awarded"},
                                                                    {"food.supplier@dunvelo.test", "awarded"},
                                                                    {"cement.supplier@dunvelo.test", "not_awarded"}}));
  const std::string link = "/quotes/" + id;
  for (const auto& [email, title] :
       std::map<std::string, std::string>{{invited, "Your quote was not chosen"},
                                          {"food.supplier@dunvelo.test", "Your quote won"},
                                          {"cement.supplier@dunvelo.test", "Your quote was not chosen"}}) {
    // The sending already left a notification under the same link, so the newest is taken first.
    auto row = db()->query("SELECT title_en FROM notifications WHERE user_id = ? AND link = ? ORDER BY id DESC",
                           user_id(email), link);
    ASSERT_TRUE(row.step()) << email;
    EXPECT_EQ(row.text(0), title) << email;
  }
  // A quote after the award is refused and changes nothing.
  const Answer late = quote(id, invited, {1, 1});
  EXPECT_EQ(late.error_code(), "QUOTE_STATE");
  // 10 × 100 + 2.5 × 40 = 1100 is the total from before the award; the late prices of 1 would have
  // made it 12.50.
  EXPECT_DOUBLE_EQ(quote_of(id, invited)["total"].get<double>(), 1100);

  // Closing without award settles the quotes too.
  const std::string closed = request_in("open");
  ASSERT_EQ(call("POST", "/quote-requests/" + closed + "/close", Json::object(), as(employee)).status, 200);
  EXPECT_EQ(quote_statuses(closed), (std::map<std::string, std::string>{{invited, "not_awarded"}}));
  EXPECT_EQ(told(invited, "/quotes/" + closed), 2);  // asked, then closed
}

TEST_F(Procurement, two_staff_settling_one_request_at_once_one_wins) {
  const auto at_once = [&](const std::string& id, const std::string& first, const std::string& second) {
    // Fetched before the threads start, so each of them does nothing but the request that is to
    // collide.
    const Json quote_id = quote_of(id, invited)["id"];
    // Sized in advance: each thread writes to an element of its own and the vector does not grow
    // while they run.
    std::vector<Answer> answers(2);
    std::vector<std::thread> threads;
    const std::string actions[] = {first, second};
    const char* const staff[] = {admin, employee};
    for (int i = 0; i < 2; ++i)
      threads.emplace_back([&, i] {
        const Json body = actions[i] == "award" ? Json{{"quote_id", quote_id}} : Json::object();
        answers[i] = call("POST", "/quote-requests/" + id + "/" + actions[i], body, as(staff[i]));
      });
    for (auto& thread : threads) thread.join();
    return answers;
  };
  // Repeated because two requests started together do not always overlap; each round gives the
  // race another chance.
  for (int round = 0; round < 3; ++round) {
    for (const auto& [first, second] : {std::pair{"award", "award"}, std::pair{"award", "close"}}) {
      const std::string id = request_in("open");
      const auto answers = at_once(id, first, second);
      // Adds two comparisons, so 1 means exactly one success. The next line asks the same of the
      // refusal, which rules out a loser that failed with some other error.
      EXPECT_EQ((answers[0].status == 200) + (answers[1].status == 200), 1) << first << " " << second;
      EXPECT_EQ((answers[0].error_code() == "QUOTE_STATE") + (answers[1].error_code() == "QUOTE_STATE"), 1);
      const std::string status = status_of(id);
      EXPECT_TRUE(status == "awarded" || status == "closed") << status;
      // A second winner would have left a third notification, one for the sending and two for
      // outcomes.
      EXPECT_EQ(told(invited, "/quotes/" + id), 2) << "asked, then told the outcome once";
      auto audited = db()->query(
          "SELECT count(*) FROM audit_log WHERE subject_id = ? AND action IN "
          "('quote.award', 'quote.close')",
          id);
      audited.step();
      // request_in("open") neither awards nor closes, so the one entry belongs to the winner of
      // the race.
      EXPECT_EQ(audited.integer(0), 1);
    }
  }
}

TEST_F(Procurement, a_request_is_checked_item_by_item_and_against_stored_data) {
  const auto item = [](const Json& name, const Json& quantity) {
    return Json{{"name", name}, {"quantity", quantity}, {"unit", "kg"}};
  };
  const Json good = item("Rice", 1);
  // Each of the 101 items is valid alone, so the length of the list is all there is to refuse.
  Json hundred_and_one = Json::array();
  for (int i = 0; i < 101; ++i) hundred_and_one.push_back(good);
  struct Case {
    const char* what;
    Json items;
    // Set over the body member by member; an empty one leaves the body as new_request made it.
    Json change;  // members set over a good body
    const char* field;
    const char* code;
  };
  // Each case has one fault, and some put good items before the bad one to show that the field
  // names the right index. The quantity 10'000'000.01 is a hundredth above the 10'000'000 accepted
  // elsewhere in these tests, and 0.015 has a digit more than the two allowed.
  const Case cases[] = {
      {"blank name", Json::array({good, item("   ", 1)}), {}, "items.1.name", "too_small"},
      {"long name", Json::array({item(std::string(161, 'x'), 1)}), {}, "items.0.name", "too_big"},
      {"no quantity", Json::array({good, {{"name", "Sugar"}}}), {}, "items.1.quantity", "invalid_type"},
      {"zero", Json::array({item("Rice", 0)}), {}, "items.0.quantity", "too_small"},
      {"three decimals", Json::array({good, good, item("Rice", 0.015)}), {}, "items.2.quantity", "not_multiple_of"},
      {"too much", Json::array({item("Rice", 10'000'000.01)}), {}, "items.0.quantity", "too_big"},
      {"no items", Json::array(), {}, "items", "too_small"},
      {"101 items", hundred_and_one, {}, "items", "too_big"},
      {"unknown city",
       Json::array({good}),
       {{"delivery_city_id", std::string(26, 'Z')}},
       "delivery_city_id",
       "invalid_value"},
      {"yesterday", Json::array({good}), {{"needed_by", "2000-01-01"}}, "needed_by", "past"},
      {"a supplier as client",
       Json::array({good}),
       {{"organization_id", user_id(invited)}},
       "organization_id",
       "invalid_value"},
  };
  // Counts the whole table, so a request kept in spite of a 422 shows up whoever it was stored
  // for.
  const auto requests = [&] {
    auto count = db()->query("SELECT count(*) FROM quote_requests");
    count.step();
    return count.integer(0);
  };
  const auto before = requests();
  for (const Case& c : cases) {
    Json body = new_request(c.items);
    for (const auto& [name, value] : c.change.items()) body[name] = value;
    const Answer answer = call("POST", "/quote-requests", body, as(admin));
    EXPECT_EQ(answer.status, 422) << c.what;
    EXPECT_EQ(answer.body["error"]["fields"][c.field], c.code) << c.what << " " << answer.body.dump();
  }
  EXPECT_EQ(requests(), before) << "none of them was kept";

  // An organization asks for itself only; staff may ask without a client.
  EXPECT_EQ(call("POST", "/quote-requests", new_request(), as(other_client)).error_code(), "FORBIDDEN");
  Json own = new_request();
  // Without the member the server takes the organization from the signed-in account, as the name
  // below shows.
  own.erase("organization_id");
  const Answer mine = call("POST", "/quote-requests", own, as(other_client));
  ASSERT_EQ(mine.status, 201) << mine.body.dump();
  EXPECT_EQ(mine.body["data"]["organization"]["name"], "Nile Freight Company");
  EXPECT_GT(told(admin, "/admin/quotes/"s + mine.body["data"]["id"].get<std::string>()), 0) << "staff are told";
  // The same body sent by staff gives a request without any client, and the answer leaves the
  // member out.
  const Answer staffs = call("POST", "/quote-requests", own, as(employee));
  ASSERT_EQ(staffs.status, 201);
  EXPECT_FALSE(staffs.body["data"].contains("organization"));
  // Numbers run on without a gap. This holds because no request is made between the two.
  EXPECT_EQ(staffs.body["data"]["number"].get<int>(), mine.body["data"]["number"].get<int>() + 1);
  EXPECT_EQ(call("POST", "/quote-requests", own, as(invited)).status, 403);
}

TEST_F(Procurement, each_user_lists_the_requests_they_may_see) {
  const std::string asked = request_in("open");
  const std::string not_asked = create();
  const std::string priced_for_staff = request_in("open");
  // Written straight to the table. Having a solution_id is what hides the request from its client,
  // although the client still owns it.
  db()->run("UPDATE quote_requests SET solution_id = ? WHERE id = ?", std::string(26, 'S'), priced_for_staff);
  // Asks for 100 rows so that the new requests and the demo ones fit on one page; the map by id
  // makes looking one up simple.
  const auto listed = [&](const std::string& by, const std::string& query = "") {
    std::map<std::string, Json> entries;
    for (const Json& entry : Json(call("GET", "/quote-requests?per_page=100" + query, {}, as(by)).body["data"]))
      entries[entry["id"]] = entry;
    return entries;
  };

  const auto staff = listed(admin);
  EXPECT_TRUE(staff.contains(asked) && staff.contains(not_asked) && staff.contains(priced_for_staff));
  // One supplier was asked and that one has quoted, so both counts are 1.
  EXPECT_EQ(staff.at(asked)["invited"], 1);
  EXPECT_EQ(staff.at(asked)["quoted"], 1);
  EXPECT_EQ(staff.at(asked)["organization"]["name"], "منظمة الأمل للتنمية");
  for (const auto& [id, entry] : listed(admin, "&status=submitted")) EXPECT_EQ(entry["status"], "submitted");
  // An unknown status is an error and not an empty list.
  EXPECT_EQ(call("GET", "/quote-requests?status=pending", {}, as(admin)).status, 422);

  // The client sees its own, but not what prices a solution.
  const auto own = listed(client);
  EXPECT_TRUE(own.contains(asked) && own.contains(not_asked));
  EXPECT_FALSE(own.contains(priced_for_staff));
  // Answers as if it did not exist, so the client does not learn that there is such a request.
  EXPECT_EQ(call("GET", "/quote-requests/" + priced_for_staff, {}, as(client)).status, 404);
  EXPECT_FALSE(listed(other_client).contains(asked));

  // A supplier sees what it was asked, its own status, and no counts of others.
  const auto supplier = listed(invited);
  // The supplier sees the request that prices a solution as well, since it was asked to quote on
  // it.
  EXPECT_TRUE(supplier.contains(asked) && supplier.contains(priced_for_staff));
  EXPECT_FALSE(supplier.contains(not_asked));
  EXPECT_EQ(supplier.at(asked)["my_quote"]["status"], "quoted");
  // The count of suppliers asked would tell a supplier about its competitors, and the organization
  // would tell it who the client is.
  EXPECT_FALSE(supplier.at(asked).contains("invited"));
  EXPECT_FALSE(supplier.at(asked).contains("organization"));
  EXPECT_FALSE(listed(uninvited).contains(asked));
}

TEST_F(Procurement, the_demo_requests_cover_every_status_and_both_currencies_with_a_tie) {
  for (const char* status : statuses)
    EXPECT_GT(call("GET", "/quote-requests?status="s + status, {}, as(admin)).body["meta"]["total"], 0) << status;
  // Looks for one open request with a single dollar quote and two pound quotes of equal total, the
  // case in which a comparison has both a tie and a second currency.
  bool found = false;
  for (const Json& entry : Json(call("GET", "/quote-requests?status=open", {}, as(admin)).body["data"])) {
    std::map<std::string, std::vector<double>> totals;
    const std::string path = "/quote-requests/"s + entry["id"].get<std::string>() + "/quotes";
    for (const Json& one : Json(call("GET", path, {}, as(admin)).body["data"]))
      if (!one["total"].is_null()) totals[one["currency"]].push_back(one["total"].get<double>());
    // Reading a currency that is absent adds an empty list, so the sizes are checked before the
    // first two totals are compared.
    if (totals["USD"].size() == 1 && totals["SDG"].size() == 2 && totals["SDG"][0] == totals["SDG"][1]) found = true;
  }
  EXPECT_TRUE(found);
}

// ---- directory, catalogues and products ----

TEST_F(Procurement, the_directory_pages_and_filters_active_suppliers) {
  // One large page serves as the reference for the smaller pages and the totals below.
  const Answer all = call("GET", "/public/suppliers?per_page=100");
  ASSERT_EQ(all.status, 200);
  std::set<std::string> categories;
  for (const Json& entry : all.body["data"]) categories.insert(entry["category"]);
  EXPECT_EQ(categories.size(), 8u) << "every category has a supplier";
  const int total = all.body["meta"]["total"];

  const Answer page = call("GET", "/public/suppliers?page=2&per_page=4");
  EXPECT_EQ(page.body["data"].size(), 4u);
  // Page 2 of 4 rows starts at the fifth entry, index 4, provided that both calls use the same
  // order.
  EXPECT_EQ(page.body["data"][0]["id"], all.body["data"][4]["id"]);
  EXPECT_EQ(call("GET", "/public/suppliers").body["meta"]["per_page"], 12);

  const Answer building = call("GET", "/public/suppliers?category=building_materials_equipment");
  EXPECT_EQ(building.body["meta"]["total"], 2);
  std::string atbara;
  {
    // The ids are looked up by name because they are not known beforehand. The block gives the row
    // and its database lease back afterwards.
    auto row = db()->query("SELECT id, state_id FROM cities WHERE name_en = 'Atbara'");
    row.step();
    atbara = row.text(0);
    const Answer in_state = call("GET", "/public/suppliers?state_id=" + row.text(1));
    for (const Json& entry : in_state.body["data"]) EXPECT_EQ(entry["state_en"], "River Nile") << entry.dump();
  }
  const Answer in_city = call("GET", "/public/suppliers?category=building_materials_equipment&city_id=" + atbara);
  // The category alone has two suppliers; adding the city leaves one, so the filters are combined
  // and do not replace each other.
  ASSERT_EQ(in_city.body["data"].size(), 1u);
  EXPECT_EQ(in_city.body["data"][0]["city_en"], "Atbara");
  // An unknown category is reported as an invalid field, not answered with an empty directory.
  EXPECT_EQ(call("GET", "/public/suppliers?category=plumbing").body["error"]["fields"]["category"], "invalid_value");

  // A suspended supplier leaves the directory and its page.
  db()->run("UPDATE users SET status = 'suspended' WHERE email = ?", std::string(uninvited));
  // Exactly one fewer than before. The suspension comes after the other counts, since it changes
  // them.
  EXPECT_EQ(call("GET", "/public/suppliers?per_page=100").body["meta"]["total"], total - 1);
  EXPECT_EQ(call("GET", "/public/suppliers/" + user_id(uninvited)).status, 404);

  const Answer own_page = call("GET", "/public/suppliers/" + user_id(invited));
  ASSERT_EQ(own_page.status, 200);
  EXPECT_EQ(own_page.body["data"]["company_name"], "Khartoum Supplies Ltd");
  EXPECT_EQ(own_page.body["data"]["products"].size(), 2u);
  // Pictures open without a sign-in.
  const std::string photo = own_page.body["data"]["photo_url"];
  // photo_url has no leading slash, so one is added to make a path. The call carries no sign-in.
  EXPECT_EQ(raw("GET", "/" + photo, "", "").status, 200) << photo;
}

TEST_F(Procurement, staff_and_the_owner_keep_a_catalogue_and_nobody_else) {
  // The whole test is about this one catalogue, which belongs to the invited supplier.
  const std::string owner_catalog = call("GET", "/catalogs", {}, as(invited)).body["data"][0]["id"];
  // The owner leaves the catalogue out and gets its own.
  const auto new_product = [&](const std::string& by) {
    Json body = {{"name", "Gravel"}, {"unit", "kg"}};
    if (by != invited) body["catalog_id"] = owner_catalog;  // staff name it; another supplier tries to
    return call("POST", "/products", body, as(by));
  };
  // Made by the owner, so that the user in question faces a product that exists and is not its
  // own. A fresh one each time, because the remove step deletes it.
  const auto some_product = [&] { return new_product(invited).body["data"]["id"].get<std::string>(); };
  struct Case {
    const char* who;
    const char* expected;  // list, change catalogue, add, change product, remove: y, F 403
  };
  // The letters must stand in the order of the calls below.
  const Case cases[] = {{admin, "yyyyy"},     {employee, "yyyyy"}, {invited, "yyyyy"},
                        {uninvited, "FFFFF"}, {client, "FFFFF"},   {driver, "FFFFF"}};
  for (const Case& c : cases) {
    // The elements of a braced list are evaluated from left to right, so the calls run in the
    // order written.
    const Answer answers[] = {
        call("GET", "/products?catalog_id=" + owner_catalog, {}, as(c.who)),
        call("PATCH", "/catalogs/" + owner_catalog, Json{{"title", "Building supplies"}}, as(c.who)),
        new_product(c.who),
        call("PATCH", "/products/" + some_product(), Json{{"name", "Fine gravel"}}, as(c.who)),
        call("DELETE", "/products/" + some_product(), {}, as(c.who)),
    };
    for (int i = 0; i < 5; ++i) {
      const std::string what = std::string(c.who) + " #" + std::to_string(i) + ": " + answers[i].body.dump();
      if (c.expected[i] == 'y') {
        // Below 300 because the successful answers differ by action: 201 for an added product, for
        // instance, and 204 for a removed one.
        EXPECT_LT(answers[i].status, 300) << what;
      } else {
        EXPECT_EQ(answers[i].status, 403) << what;
        EXPECT_EQ(answers[i].error_code(), "FORBIDDEN") << what;
      }
    }
  }
  // The other supplier's list is its own catalogue alone.
  const Answer theirs = call("GET", "/catalogs", {}, as(uninvited));
  ASSERT_EQ(theirs.body["data"].size(), 1u);
  // The refused calls above named the owner's catalogue, which this supplier does not find in its
  // own list either.
  EXPECT_NE(theirs.body["data"][0]["id"], owner_catalog);
  EXPECT_EQ(call("GET", "/catalogs?per_page=100", {}, as(admin)).body["meta"]["total"], 9);

  // A catalogue's description can be taken away again.
  const Answer described = call("PATCH", "/catalogs/" + owner_catalog,
                                Json{{"title", " Khartoum Supplies "}, {"description", "Cement"}}, as(admin));
  EXPECT_EQ(described.body["data"]["title"], "Khartoum Supplies");
  // Leaving the description out clears it: the PATCH replaces both members, so a caller who wants
  // to keep the text has to send it again.
  const Answer plain = call("PATCH", "/catalogs/" + owner_catalog, Json{{"title", "Khartoum Supplies"}}, as(admin));
  EXPECT_TRUE(plain.body["data"]["description"].is_null());
  EXPECT_EQ(call("PATCH", "/catalogs/" + std::string(26, 'C'), Json{{"title", "x"}}, as(admin)).status, 404);
}

TEST_F(Procurement, a_product_shows_only_a_picture_its_keeper_may_use) {
  const std::string catalog = call("GET", "/catalogs", {}, as(invited)).body["data"][0]["id"];
  // Stores the file directly under the given user and purpose, without the upload endpoint, and
  // returns its id.
  const auto upload = [&](const std::string& email, const std::string& purpose = "product_image") {
    return files::store_file(*db(), data_dir(), user_id(email), purpose, "image/png", png).id;
  };
  struct Case {
    const char* what;
    std::string image;
    bool accepted;
  };
  // What counts is who uploaded the picture and for what purpose: the keeper's own or a staff
  // upload will do, while a vehicle photo is refused even from the keeper itself.
  const Case cases[] = {
      {"own upload", upload(invited), true},
      {"staff upload", upload(admin), true},
      {"another supplier's upload", upload(uninvited), false},
      {"a vehicle photo", upload(invited, "vehicle_photo"), false},
      {"no such file", std::string(26, 'F'), false},
  };
  for (const Case& c : cases) {
    const Answer answer = call("POST", "/products", Json{{"name", "Cement"}, {"image_file_id", c.image}}, as(invited));
    EXPECT_EQ(answer.status, c.accepted ? 201 : 422) << c.what << answer.body.dump();
    if (!c.accepted) {
      EXPECT_EQ(answer.body["error"]["fields"]["image_file_id"], "invalid_value") << c.what;
      continue;
    }
    // The body had neither unit nor catalogue: the unit falls back to "unit" and the catalogue is
    // the supplier's own.
    EXPECT_EQ(answer.body["data"]["unit"], "unit");
    EXPECT_EQ(answer.body["data"]["catalog_id"], catalog);
    const std::string url = answer.body["data"]["image_url"];
    EXPECT_EQ(raw("GET", "/" + url, "", "").status, 200) << url;
  }
  const std::string id = call("POST", "/products", Json{{"name", "Sand"}}, as(invited)).body["data"]["id"];
  // A product keeps its catalogue; staff name one to add to.
  const std::string other_catalog = call("GET", "/catalogs", {}, as(uninvited)).body["data"][0]["id"];
  // Even staff cannot move a product to another catalogue; naming a different one is an error and
  // is not silently ignored.
  EXPECT_EQ(call("PATCH", "/products/" + id, Json{{"name", "Sand"}, {"catalog_id", other_catalog}}, as(admin))
                .body["error"]["fields"]["catalog_id"],
            "invalid_value");
  // Staff have no catalogue of their own to fall back on, so leaving it out is "required" and an
  // unknown one "invalid_value".
  EXPECT_EQ(call("POST", "/products", Json{{"name", "Sand"}}, as(admin)).body["error"]["fields"]["catalog_id"],
            "required");
  EXPECT_EQ(call("POST", "/products", Json{{"name", "Sand"}, {"catalog_id", std::string(26, 'C')}}, as(admin))
                .body["error"]["fields"]["catalog_id"],
            "invalid_value");
  ASSERT_EQ(call("DELETE", "/products/" + id, {}, as(invited)).status, 204);
  // After the removal the product is gone for its owner too, both by id and in the list below.
  EXPECT_EQ(call("PATCH", "/products/" + id, Json{{"name", "Sand"}}, as(invited)).status, 404);
  for (const Json& product : Json(call("GET", "/products?per_page=100", {}, as(invited)).body["data"]))
    EXPECT_NE(product["id"], id);

  std::vector<std::string> audited;
  {
    auto rows = db()->query("SELECT action FROM audit_log WHERE action LIKE 'product.%' OR action LIKE 'catalog.%'");
    while (rows.step()) audited.push_back(rows.text(0));
  }
  // Also covers the staff attempts above, which were refused and so left no entry.
  EXPECT_TRUE(audited.empty()) << "a supplier's own changes are not staff actions";
}

TEST_F(Procurement, staff_changes_to_catalogues_and_products_are_audited_before_and_after) {
  const Json catalog = call("GET", "/catalogs", {}, as(invited)).body["data"][0];
  const std::string catalog_id = catalog["id"];
  Json retitled = {{"title", "Building stone"}};
  // A PATCH without a description clears it, which would add a second change to the entry. Sending
  // the old one back leaves the title as the only difference.
  if (catalog["description"].is_string()) retitled["description"] = catalog["description"];
  // Added by the owner, so the product starts without an audit entry, and its values are the
  // "before" of the first case.
  const Answer made =
      call("POST", "/products", Json{{"name", "Gravel"}, {"description", "Washed"}, {"unit", "kg"}}, as(invited));
  ASSERT_EQ(made.status, 201) << made.body.dump();
  const std::string product = "/products/" + made.body["data"]["id"].get<std::string>();
  struct Case {
    const char* what;
    std::string path;
    Json body;
    const char* action;
    // Each changed member with its old and new value, in that order; members that stayed the same
    // must be absent.
    Json audited;  // null: no entry
  };
  // The order matters: the product cases work on one product, each starting from what the one
  // before left. "Washed" becomes "Washed and sieved", then null when the description is left out,
  // and the same body sent again changes nothing.
  const Case cases[] = {
      {"product description",
       product,
       {{"name", "Gravel"}, {"unit", "kg"}, {"description", "Washed and sieved"}},
       "product.change",
       {{"description", {"Washed", "Washed and sieved"}}}},
      {"product name and unit",
       product,
       {{"name", "Fine gravel"}, {"unit", "bundle"}, {"description", "Washed and sieved"}},
       "product.change",
       {{"name", {"Gravel", "Fine gravel"}}, {"unit", {"kg", "bundle"}}}},
      {"product description removed",
       product,
       {{"name", "Fine gravel"}, {"unit", "bundle"}},
       "product.change",
       {{"description", {"Washed and sieved", nullptr}}}},
      {"product unchanged", product, {{"name", "Fine gravel"}, {"unit", "bundle"}}, "product.change", nullptr},
      {"catalogue title",
       "/catalogs/" + catalog_id,
       retitled,
       "catalog.change",
       {{"title", {catalog["title"], "Building stone"}}}},
  };
  for (const Case& c : cases) {
    // Counts entries of this action alone, to show that a PATCH without a difference is accepted
    // but not recorded.
    const auto entries = [&] {
      auto row = db()->query("SELECT count(*) FROM audit_log WHERE action = ?", std::string(c.action));
      row.step();
      return row.integer(0);
    };
    const std::int64_t before = entries();
    const Answer answer = call("PATCH", c.path, c.body, as(admin));
    ASSERT_EQ(answer.status, 200) << c.what << ": " << answer.body.dump();
    if (c.audited.is_null()) {
      EXPECT_EQ(entries(), before) << c.what;
      continue;
    }
    auto entry =
        db()->query("SELECT changes FROM audit_log WHERE action = ? ORDER BY id DESC LIMIT 1", std::string(c.action));
    ASSERT_TRUE(entry.step()) << c.what;
    // Compared as parsed JSON, so the order of members in the stored text does not matter.
    EXPECT_EQ(Json::parse(entry.text(0)), c.audited) << c.what;
  }
}

}  // namespace
}  // namespace dv::test

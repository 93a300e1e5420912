// Corporate fleet requests: one table of every action for every kind of
// user in every status, the request's and the offer's refusals, the free
// vehicles, the approval's refusals and what it books and bills, racing
// approvals, late periods, and who sees what.
#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "files/store.hpp"
#include "fleet/records.hpp"
#include "harness.hpp"
#include "money/charges.hpp"
#include "platform/clock.hpp"

namespace dv::test {
namespace {

// Staff here means admin and employee. They get the same answers in the table rows both have, and
// create() fills in an organization for either. The client's requests are the ones most tests work
// on, and other_org checks that another organization is kept out.
constexpr const char* admin = "admin@dunvelo.test";
constexpr const char* employee = "employee@dunvelo.test";
constexpr const char* client = "company@dunvelo.test";
constexpr const char* other_org = "org@dunvelo.test";
constexpr const char* owner = "partner@dunvelo.test";  // owns PRT 4001
constexpr const char* driver = "driver@dunvelo.test";

// One line of an offer as the tests write it. The plate is turned into a vehicle id when the offer
// is sent. The price is per unit in whole currency, such as 100.5, while the database columns read
// further down hold cents.
struct Offered {
  const char* plate;
  const char* unit;
  double price;
};

// Requests go through the HTTP API, while ids, bookings, charges and earnings are read straight
// from the database, so a test checks both what was answered and what was stored. Some states are
// also written by SQL, where the API would bring side effects or has no shorter way.
class Fleet : public ApiTest {
 protected:
  // The tests that move time post to /test/clock through advance(), so they depend on the clock
  // set here.
  void configure(http::Config& config) override {
    config.clock = std::make_shared<platform::Clock>(true);
    // The tables below raise many requests of one client, far past the hourly limit.
    config.client_requests_per_hour = 1000;
  }

  // The base set-up runs first because signing in needs what it prepares. Each account signs in
  // once per test and its headers are kept, so later calls only look them up.
  void SetUp() override {
    ApiTest::SetUp();
    for (const char* email : {admin, employee, client, other_org, owner, driver}) who_[email] = bearer(sign_in(email));
  }

  // An email that was not signed in during SetUp makes at() throw, so a mistyped account stops the
  // test instead of sending a request without a user.
  const httplib::Headers& as(const std::string& email) { return who_.at(email); }

  // Binds one key and gives the first column of the first row, or an empty string when nothing
  // matches. A plate or email that does not exist therefore gives an empty id, and the failure
  // shows up only in the request that uses it.
  std::string text_of(const std::string& sql, const std::string& key) {
    auto row = db()->query(sql, key);
    return row.step() ? row.text(0) : std::string();
  }
  // The step's result is not looked at, so the query has to yield a row: an aggregate, which
  // always gives one, or a lookup by an id known to exist. It also reads single integer columns,
  // as in act() and booking_number().
  std::int64_t count(const std::string& sql, const std::string& key) {
    auto row = db()->query(sql, key);
    row.step();
    return row.integer(0);
  }
  std::string user_id(const std::string& email) { return text_of("SELECT id FROM users WHERE email = ?", email); }
  std::string vehicle(const std::string& plate) { return text_of("SELECT id FROM vehicles WHERE plate = ?", plate); }
  std::string status_of(const std::string& id) { return text_of("SELECT status FROM fleet_requests WHERE id = ?", id); }

  // Both dates are days of use, so the end date counts: the 1st to the 5th is five days. The count
  // of 2 is fixed and does not bind the offer, since tests offer one vehicle against it and are
  // accepted.
  static Json ask(const std::string& start, const std::string& end, const std::string& type = "other",
                  bool with_driver = false) {
    return {{"vehicle_type", type}, {"vehicle_count", 2},           {"start_date", start},
            {"end_date", end},      {"location", "Khartoum North"}, {"with_driver", with_driver}};
  }

  // Takes the body by value, so adding the organization leaves the caller's copy alone. A body
  // that already has the key keeps it, whatever its value. Organizations send none, because the
  // request is then their own.
  Answer create(const std::string& who, Json body) {
    if ((who == admin || who == employee) && !body.contains("organization_id"))
      body["organization_id"] = user_id(client);
    return call("POST", "/fleet-requests", body, as(who));
  }

  // The client's request for these days of use; its id.
  std::string request(const std::string& start, const std::string& end, const std::string& type = "other",
                      bool with_driver = false) {
    // EXPECT rather than ASSERT, here and in the other helpers that return a value, because an
    // ASSERT returns without one and compiles only in a void function.
    const Answer made = create(client, ask(start, end, type, with_driver));
    EXPECT_EQ(made.status, 201) << made.body.dump();
    return made.body["data"].value("id", "");
  }

  // A vector of pairs rather than a map, because the order of an offer matters: the matches and
  // later the bookings are compared in the order given here.
  static Json offer_body(const std::vector<std::pair<std::string, Offered>>& offered, const char* currency = "SDG") {
    Json matches = Json::array();
    for (const auto& [vehicle_id, o] : offered)
      matches.push_back({{"vehicle_id", vehicle_id}, {"unit", o.unit}, {"price", o.price}});
    return {{"currency", currency}, {"matches", matches}};
  }
  // Resolves the plates to ids on each call, then posts the offer. The whole list is sent every
  // time, since a new offer replaces the old one instead of adding to it.
  Answer offer(const std::string& id, const std::vector<Offered>& offered, const char* currency = "SDG",
               const std::string& who = admin) {
    std::vector<std::pair<std::string, Offered>> with_ids;
    for (const Offered& o : offered) with_ids.emplace_back(vehicle(o.plate), o);
    return call("POST", "/fleet-requests/" + id + "/matches", offer_body(with_ids, currency), as(who));
  }
  // Staff's moves between statuses, to processing or not_found. Offers, approvals and rejections
  // have paths of their own, and a target such as pending is refused as an invalid value.
  Answer to(const std::string& id, const char* status, const std::string& who = admin) {
    return call("POST", "/fleet-requests/" + id + "/status", Json{{"to", status}}, as(who));
  }
  // Gives only the data part and checks no status, so a refused read comes back as a null value.
  // Tests that expect a refusal call the path themselves.
  Json detail(const std::string& id, const std::string& who = admin) {
    return call("GET", "/fleet-requests/" + id, {}, as(who)).body["data"];
  }
  // The total says which offer the user has read. The server compares it with the current one to
  // the cent and answers OFFER_CHANGED when they differ, so nobody approves a price they have not
  // seen.
  Answer approve(const std::string& id, const std::string& who, const Json& total) {
    return call("POST", "/fleet-requests/" + id + "/approve", Json{{"total", total}}, as(who));
  }
  // Approves the offer as read now.
  Answer approve(const std::string& id, const std::string& who = client) {
    // Reads the total as admin, whoever approves. Reading and approving are two requests, so the
    // racing tests read the total beforehand and use the three-argument form, which leaves only
    // the approval itself to race.
    return approve(id, who, detail(id)["quoted_total"]);
  }

  // A request with an offer waiting: the client's, taken and offered by staff.
  std::string found(const std::string& start, const std::string& end,
                    const std::vector<Offered>& offered = {{"KRT 1002", "day", 100}}) {
    // The step to processing is needed because an offer on a pending request is refused with
    // FLEET_STATE. With the default vehicle the quoted total is 100 for each day of the contract.
    const std::string id = request(start, end);
    EXPECT_EQ(to(id, "processing").status, 200);
    const Answer made = offer(id, offered);
    EXPECT_EQ(made.status, 200) << made.body.dump();
    return id;
  }

  // A request in `status`, its contract `day` days from today for two days.
  std::string request_in(const std::string& status, int day) {
    // The end date is included, so day and day + 1 make two days of use.
    const std::string start = date_in(day), end = date_in(day + 1);
    if (status == "pending") return request(start, end);
    if (status == "processing") {
      const std::string id = request(start, end);
      EXPECT_EQ(to(id, "processing").status, 200);
      return id;
    }
    if (status == "not_found") {
      const std::string id = request(start, end);
      EXPECT_EQ(to(id, "processing").status, 200);
      EXPECT_EQ(to(id, "not_found").status, 200);
      return id;
    }
    const std::string id = found(start, end);
    // Approved and rejected are written straight into the row. An approval through the API would
    // also make bookings and charges and keep the vehicle busy, none of which the table of
    // statuses needs. Such an approved request therefore has no rentals and no charges.
    if (status != "found") db()->run("UPDATE fleet_requests SET status = ? WHERE id = ?", status, id);
    return id;
  }

  // Turns a table's action name into its request. Any name not matched above the end is sent as an
  // approval, so a new action in the table needs its own branch here.
  Answer act(const std::string& action, const std::string& who, const std::string& id) {
    const std::string path = "/fleet-requests/" + id;
    if (action == "view") return call("GET", path, {}, as(who));
    if (action == "vehicles") return call("GET", path + "/vehicles", {}, as(who));
    if (action == "take") return to(id, "processing", who);
    if (action == "not_found") return to(id, "not_found", who);
    if (action == "offer") return offer(id, {{"KRT 1002", "day", 120}}, "SDG", who);
    if (action == "reject") return call("POST", path + "/reject", Json::object(), as(who));
    // Reads the quoted total in cents so that an approval names the right amount: two days at 100
    // are stored as 20000 and sent as 200. A request without an offer has no total. The 100 cents
    // stand in for it, and the answer then depends on the status.
    auto total = count("SELECT COALESCE(quoted_total, 100) FROM fleet_requests WHERE id = ?", id);
    return approve(id, who, money::amount_json(total));
  }

  // The answer carries the clock's time after the move, so advancing by 0 only reads it.
  Answer advance(std::int64_t seconds) { return call("POST", "/test/clock", Json{{"advance_seconds", seconds}}); }

  // Moves the test clock to `at` (unix seconds), never back.
  void advance_to(std::int64_t at) {
    // The difference is clamped at 0, so a time already behind leaves the clock where it is. The
    // template argument is spelled out because std::max cannot deduce one type from a 64-bit
    // difference and a plain int 0.
    const std::int64_t now = advance(0).body["data"]["now"];
    ASSERT_EQ(advance(std::max<std::int64_t>(at - now, 0)).status, 200);
  }

  // The contract's booking of the vehicle with this plate.
  std::string booking_of(const std::string& id, const std::string& plate) {
    // One request has a booking for each vehicle of its offer, so the plate picks out the one
    // wanted. The result is empty when the request is not approved or the plate was not in the
    // offer.
    auto row = db()->query(
        "SELECT r.id FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id WHERE r.fleet_request_id = ? AND "
        "v.plate = ?",
        id, plate);
    return row.step() ? row.text(0) : std::string();
  }
  // Hand-over is the move to active and return the move to completed. The default user is the
  // partner, who does both for its own vehicle.
  Answer move_booking(const std::string& rental, const char* to, const std::string& who = owner) {
    return call("POST", "/rentals/" + rental + "/status", Json{{"to", to}}, as(who));
  }
  // The actions the booking's detail offers this user at this moment. Comparing them with what
  // move_booking() answers shows that the list and the rule agree.
  std::vector<std::string> booking_actions(const std::string& rental, const std::string& who = owner) {
    return offered_actions(call("GET", "/rentals/" + rental, {}, as(who)));
  }
  // The contract's periods, oldest first.
  std::vector<std::string> period_charges(const std::string& id) {
    // A contract's charges name the request itself as their subject, not its bookings. The period
    // start is a date written year first, so ordering it as text is ordering it by time, and index
    // 0 is the first period.
    std::vector<std::string> charges;
    auto rows = db()->query("SELECT id FROM charges WHERE subject_id = ? ORDER BY period_start", id);
    while (rows.step()) charges.push_back(rows.text(0));
    return charges;
  }
  // The client's receipt for the period, confirmed by staff.
  void pay(const std::string& charge) {
    // The receipt is placed directly in the database, still waiting, and the confirmation goes
    // through the API. That second step is the one under test: it makes the charge paid and gives
    // the owners their earnings.
    const std::string receipt = money::seed_receipt(*db(), data_dir(), {charge});
    const Answer confirmed = call("POST", "/payments/" + receipt + "/confirm", Json::object(), as(admin));
    ASSERT_EQ(confirmed.status, 200) << confirmed.body.dump();
  }
  // "gross net" of each of the booking's earnings, in cents, oldest first.
  std::vector<std::string> earnings_of(const std::string& rental) {
    // Ordered by the earning's id, so the list follows the order in which periods were paid, not
    // the order of the periods. A test that pays the third period first finds its earning first.
    std::vector<std::string> earnings;
    auto rows = db()->query("SELECT gross_cents, net_cents FROM earnings WHERE subject_id = ? ORDER BY id", rental);
    while (rows.step()) earnings.push_back(std::to_string(rows.integer(0)) + " " + std::to_string(rows.integer(1)));
    return earnings;
  }
  // A column name cannot be bound as a parameter, so it is joined into the SQL. Callers pass fixed
  // names such as start_at or net, all of them integer columns.
  std::int64_t booking_number(const std::string& rental, const char* column) {
    return count(std::string("SELECT ") + column + " FROM rentals WHERE id = ?", rental);
  }

  // "plate status unit duration total currency" of the contract's bookings, in the offer's order.
  std::vector<std::string> bookings_of(const std::string& id) {
    // Totals are in cents. The word charged is added only when the booking has a payment deadline
    // of its own. A contract's bookings are billed through the contract's periods, so expected
    // lines leave the word out and thereby check that pay_by is null.
    std::vector<std::string> bookings;
    auto rows = db()->query(
        "SELECT v.plate, r.status, r.unit, r.duration, r.total, r.currency, r.pay_by IS NULL, r.with_driver "
        "FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id WHERE r.fleet_request_id = ? ORDER BY r.number",
        id);
    while (rows.step())
      bookings.push_back(rows.text(0) + " " + rows.text(1) + " " + rows.text(2) + " " +
                         std::to_string(rows.integer(3)) + " " + std::to_string(rows.integer(4)) + " " + rows.text(5) +
                         (rows.integer(6) ? "" : " charged") + (rows.integer(7) ? " driver" : ""));
    return bookings;
  }

 private:
  // Authorization headers by email, filled in SetUp and only read afterwards, which is why the
  // racing threads can both use them.
  std::map<std::string, httplib::Headers> who_;
};

// One letter per status: pending, processing, found, not_found, approved, rejected.
// y allowed, F 403 FORBIDDEN, S 409 FLEET_STATE, N 404 NOT_FOUND.
const ActionRow table[] = {
    {admin, "view", "yyyyyy"},        {admin, "take", "ySSySS"},         {admin, "offer", "SyySSS"},
    {admin, "not_found", "SyySSS"},   {admin, "approve", "SSySSS"},      {admin, "reject", "SSySSS"},
    {admin, "vehicles", "yyyyyy"},    {employee, "view", "yyyyyy"},      {employee, "take", "ySSySS"},
    {employee, "offer", "SyySSS"},    {employee, "not_found", "SyySSS"}, {employee, "approve", "SSySSS"},
    {client, "view", "yyyyyy"},       {client, "take", "FFFFFF"},        {client, "offer", "FFFFFF"},
    {client, "not_found", "FFFFFF"},  {client, "approve", "SSySSS"},     {client, "reject", "SSySSS"},
    {client, "vehicles", "FFFFFF"},   {other_org, "view", "NNNNNN"},     {other_org, "take", "NNNNNN"},
    {other_org, "approve", "NNNNNN"}, {other_org, "reject", "NNNNNN"},   {other_org, "vehicles", "NNNNNN"},
    {owner, "view", "NNNNNN"},        {owner, "approve", "NNNNNN"},      {owner, "offer", "NNNNNN"},
    {driver, "view", "NNNNNN"},       {driver, "take", "NNNNNN"},        {driver, "reject", "NNNNNN"},
};

// Each cell of the table gets a fresh request, since an allowed action would change the status the
// next cell relies on. Thirty rows of six statuses make 180 requests by one client, the reason for
// the raised hourly limit.
TEST_F(Fleet, every_action_for_every_user_in_every_status) {
  const char* statuses[] = {"pending", "processing", "found", "not_found", "approved", "rejected"};
  // The first contract takes days 23 and 24 from today, the next 26 and 27, and the last 560 and
  // 561. The two-day contracts never overlap, and all start in the future, so FLEET_STARTED cannot
  // appear in place of the expected answer.
  int day = 20;
  for (const ActionRow& row : table) {
    for (int s = 0; s < 6; ++s) {
      day += 3;  // every contract its own days, so that approving one never meets another
      const std::string id = request_in(statuses[s], day);
      const std::string what = std::string(row.who) + " " + row.action + " in " + statuses[s];
      if (row.by_status[s] != 'N' && std::string(row.action) == "view") {
        // The detail offers exactly what the rule allows; rejecting rides on `approve`.
        std::vector<std::string> expected = allowed_actions(table, row.who, s);
        // These two stand in the table but not in the detail's list of actions, so they are taken
        // out before comparing. What remains must match in content and order.
        std::erase_if(expected, [](const std::string& a) { return a == "reject" || a == "vehicles"; });
        EXPECT_EQ(offered_actions(act("view", row.who, id)), expected) << what;
      }
      // Runs for view rows too. Reading changes nothing, so fetching the same request a second
      // time is harmless.
      expect_as_table_says(act(row.action, row.who, id), row.by_status[s], "FLEET_STATE", what);
    }
  }
}

TEST_F(Fleet, requests_are_refused_with_the_reason) {
  // The argument is the number of days February has in the chosen year, so month lengths in these
  // tests stay the same whenever they run.
  const int y = year_ahead(28);
  // Starting on the 31st makes the limit exact: 24 months end on 30 January two years later, so 31
  // January is the first day too many.
  const std::string start = std::to_string(y) + "-01-31";
  const auto body = [&](const std::string& s, const std::string& e) { return ask(s, e); };
  struct Refused {
    const char* what;
    std::string who;
    Json body;
    int status;
    // Empty when the refusal is about the whole request, as with FORBIDDEN; the code is then the
    // error's own. Otherwise the code is looked up under this field among the field errors.
    std::string field;  // field: code, or the error code when no field
    std::string code;
  };
  const std::string other_id = user_id(other_org);
  const Refused cases[] = {
      {"yesterday", client, body(date_in(-1), date_in(3)), 422, "start_date", "past"},
      {"end before start", client, body(date_in(5), date_in(4)), 422, "end_date", "too_small"},
      {"one day past 24 months", client, body(start, std::to_string(y + 2) + "-01-31"), 422, "end_date", "too_big"},
      {"for another organization", client,
       [&] {
         Json b = body(date_in(5), date_in(6));
         b["organization_id"] = other_id;
         return b;
       }(),
       403, "", "FORBIDDEN"},
      {"staff without organization", admin,
       [&] {
         Json b = body(date_in(5), date_in(6));
         // Null only marks that staff should send no organization. Simply leaving the key out
         // would not show that this is intended; the loop removes it before sending.
         b["organization_id"] = nullptr;
         return b;
       }(),
       422, "organization_id", "required"},
      {"staff for a non-organization", admin,
       [&] {
         Json b = body(date_in(5), date_in(6));
         // A real user's id, but of a vehicle partner. It shows that the id must belong to an
         // organization, not merely exist.
         b["organization_id"] = user_id(owner);
         return b;
       }(),
       422, "organization_id", "invalid_value"},
      {"a vehicle partner", owner, body(date_in(5), date_in(6)), 403, "", "FORBIDDEN"},
      {"a driver", driver, body(date_in(5), date_in(6)), 403, "", "FORBIDDEN"},
  };
  for (const Refused& c : cases) {
    Json sent = c.body;
    if (sent.contains("organization_id") && sent["organization_id"].is_null()) sent.erase("organization_id");
    // Admin's bodies are posted directly, because create() would fill in the client's organization
    // and the missing one would never be refused. The others go through create(), which leaves
    // their bodies as they are.
    const Answer answer = c.who == admin ? call("POST", "/fleet-requests", sent, as(admin)) : create(c.who, sent);
    EXPECT_EQ(answer.status, c.status) << c.what << " " << answer.body.dump();
    if (c.field.empty())
      EXPECT_EQ(answer.error_code(), c.code) << c.what;
    else
      EXPECT_EQ(answer.body["error"]["fields"][c.field], c.code) << c.what;
  }
  // Today, a one-day contract, and exactly 24 months are fine.
  EXPECT_EQ(create(client, body(date_in(0), date_in(0))).status, 201);
  // The last day still allowed: 31 January to 30 January two years later is 24 whole months, one
  // day less than the refused case above.
  EXPECT_EQ(create(client, body(start, std::to_string(y + 2) + "-01-30")).status, 201);
  // The demo's three and these two: nothing refused was kept.
  EXPECT_EQ(count("SELECT count(*) FROM fleet_requests WHERE organization_id = ?", user_id(client)), 5);
  // A repeat after a lost answer gets the same request, not a second one.
  auto keyed = as(client);
  // A copy of the headers, since auto drops the reference. The key is therefore sent only with the
  // two calls below and does not stick to the client's other requests.
  keyed.emplace("Idempotency-Key", "fleet-once-1");
  const Answer first = call("POST", "/fleet-requests", body(date_in(7), date_in(8)), keyed);
  const Answer again = call("POST", "/fleet-requests", body(date_in(7), date_in(8)), keyed);
  ASSERT_EQ(first.status, 201) << first.body.dump();
  EXPECT_EQ(again.body["data"]["id"], first.body["data"]["id"]);
  EXPECT_EQ(count("SELECT count(*) FROM fleet_requests WHERE organization_id = ?", user_id(client)), 6);
  // An unknown status filter.
  EXPECT_EQ(call("GET", "/fleet-requests?status=lost", {}, as(admin)).body["error"]["fields"]["status"],
            "invalid_value");
}

// The rule looks at who uploaded the file and at its kind. Attaching it then opens it to the
// organization of the request, even when staff uploaded it.
TEST_F(Fleet, an_attachment_must_be_the_senders_upload_and_opens_for_its_organization) {
  // Stores the file directly under the given user instead of uploading it through the API, which
  // leaves only the use of the attachment to be tested.
  const auto of = [&](const std::string& email) {
    return files::store_file(*db(), data_dir(), user_id(email), "attachment", "application/pdf", "%PDF-1.4 terms").id;
  };
  const std::string mine = of(client), theirs = of(other_org), staffs = of(employee);
  const auto with = [&](const std::string& file_id) {
    Json b = ask(date_in(5), date_in(9));
    b["attachment_file_id"] = file_id;
    return b;
  };
  EXPECT_EQ(create(client, with(theirs)).body["error"]["fields"]["attachment_file_id"], "invalid_value");
  EXPECT_EQ(create(client, with(staffs)).body["error"]["fields"]["attachment_file_id"], "invalid_value");
  // The client's own file, but stored as a receipt. It is refused like someone else's, which shows
  // that owning the file is not enough.
  const std::string receipt =
      files::store_file(*db(), data_dir(), user_id(client), "receipt", "application/pdf", "%PDF-1.4 r").id;
  EXPECT_EQ(create(client, with(receipt)).body["error"]["fields"]["attachment_file_id"], "invalid_value");
  // Staff entering a request may use any staff member's upload.
  const Answer by_staff = create(admin, with(staffs));
  ASSERT_EQ(by_staff.status, 201) << by_staff.body.dump();
  EXPECT_EQ(by_staff.body["data"]["attachment_file_id"], staffs);
  // The employee uploaded the file and the admin attached it to the client's request. The client
  // can now open it, while another organization gets 404, the same answer as for a file that does
  // not exist.
  EXPECT_EQ(call("GET", "/files/" + staffs, {}, as(client)).status, 200);
  EXPECT_EQ(call("GET", "/files/" + staffs, {}, as(other_org)).status, 404);
  ASSERT_EQ(create(client, with(mine)).status, 201);
}

TEST_F(Fleet, free_vehicles_serve_the_type_and_are_free_for_the_whole_contract) {
  const int y = year_ahead(28);
  const std::string d = std::to_string(y);
  // KRT 1001 is booked on 10-11 May; a contract ending the 9th touches it, one ending the 10th overlaps.
  const Answer booked = call("POST", "/rentals",
                             Json{{"vehicle_id", vehicle("KRT 1001")},
                                  {"unit", "day"},
                                  {"start_at", d + "-05-10"},
                                  {"duration", 2},
                                  {"organization_id", user_id(other_org)}},
                             as(admin));
  ASSERT_EQ(booked.status, 201) << booked.body.dump();
  struct Case {
    const char* type;
    bool with_driver;
    std::string end;
    std::vector<std::string> plates;
  };
  // A contract's end date is a day of use. One ending on the 9th is over at 00:00 on the 10th,
  // just as the booking starts, so KRT 1001 is still free. One ending on the 10th shares that day,
  // and KRT 1001 drops out of the list.
  const Case cases[] = {
      {"suv_4x4", false, d + "-05-09", {"BHR 3002", "KRT 1001", "KRT 1004", "KRT 1005"}},
      {"pickup", true, d + "-05-10", {"BHR 3002", "KRT 1004", "KRT 1005"}},
      {"minibus", false, d + "-05-09", {"OMD 2001"}},
      {"light_truck", false, d + "-05-09", {"PRT 4001"}},  // the heavy truck does not serve it
      // In listing type order: salon, medium truck, minibus, Hilux; the client's own BHR 3002 is left out.
      {"other", false, d + "-05-09", {"KRT 1002", "PRT 4001", "OMD 2001", "KRT 1001", "KRT 1004", "KRT 1005"}},
  };
  for (const Case& c : cases) {
    // These requests are still pending. Staff can look at the free vehicles before taking a
    // request, as the table's vehicles row says, and asking reserves nothing, so the cases do not
    // disturb each other.
    const std::string id = request(d + "-05-01", c.end, c.type, c.with_driver);
    const Answer free = call("GET", "/fleet-requests/" + id + "/vehicles", {}, as(admin));
    ASSERT_EQ(free.status, 200) << free.body.dump();
    std::vector<std::string> plates;
    for (const Json& v : free.body["data"]) plates.push_back(v["plate"]);
    // company@ asks: its own BHR 3002 never serves it.
    std::vector<std::string> expected = c.plates;
    // The lists above name what serves the type. BHR 3002 belongs to the asking client, so it is
    // removed here, and the order of the rest is compared as well.
    std::erase(expected, "BHR 3002");
    EXPECT_EQ(plates, expected) << c.type;
  }
  // What staff read to choose: the partner's truck names its owner and its prices.
  const std::string id = request(d + "-05-01", d + "-05-09", "light_truck");
  const Json truck = call("GET", "/fleet-requests/" + id + "/vehicles", {}, as(admin)).body["data"][0];
  EXPECT_EQ(truck["type"], "medium_truck");
  EXPECT_TRUE(truck["owner"].is_string());
  EXPECT_TRUE(truck["city_en"].is_string());
  // Compares the whole price object, so a missing or an extra key fails as well as a wrong amount.
  // The index fixes the order too: hour first, then day.
  EXPECT_EQ(truck["prices"][0], (Json{{"unit", "hour"}, {"price", 5000}, {"driver_price", 1000}}));
  EXPECT_EQ(truck["prices"][1], (Json{{"unit", "day"}, {"price", 85000}, {"driver_price", 10000}}));
  // The company's own vehicles name no owner.
  const std::string hilux = request(d + "-06-01", d + "-06-02", "pickup");
  EXPECT_FALSE(call("GET", "/fleet-requests/" + hilux + "/vehicles", {}, as(admin)).body["data"][0].contains("owner"));
}

TEST_F(Fleet, offers_are_refused_with_the_reason_and_a_new_offer_replaces_the_old) {
  const int y = year_ahead(28);
  const std::string d = std::to_string(y);
  // March has 31 days, so the 1st to the 30th is one day short of a month and a monthly price
  // cannot be applied.
  const std::string id = request(d + "-03-01", d + "-03-30");  // 30 days: not a whole month
  ASSERT_EQ(to(id, "processing").status, 200);
  Answer refused = offer(id, {{"KRT 1002", "month", 700000}});
  EXPECT_EQ(refused.body["error"]["fields"]["matches"], "not_whole_months") << refused.body.dump();
  // Not free: a Hilux is no `other`? It is; the client's own vehicle and a paused one are not.
  refused = offer(id, {{"KRT 1002", "day", 100}, {"BHR 3002", "day", 100}, {"KRT 1003", "day", 100}});
  EXPECT_EQ(refused.body["error"]["fields"]["matches"], "invalid_value") << refused.body.dump();
  // The message names the two refused vehicles together and in the order offered, so staff learn
  // of both at once. One bad vehicle refuses the whole offer: the count below shows that even KRT
  // 1002, which was fine, was not kept.
  EXPECT_NE(refused.body["error"]["message"].get<std::string>().find("BHR 3002, KRT 1003"), std::string::npos)
      << refused.body.dump();
  EXPECT_EQ(count("SELECT count(*) FROM fleet_matches WHERE request_id = ?", id), 0);
  EXPECT_EQ(status_of(id), "processing");

  ASSERT_EQ(offer(id, {{"KRT 1002", "day", 100.5}, {"PRT 4001", "day", 2000}}).status, 200);
  Json record = detail(id);
  EXPECT_EQ(record["status"], "found");
  // Thirty days at 100.5 are 3015 and at 2000 are 60000, together 63015. The half is exact in
  // binary, so comparing doubles for equality works here.
  EXPECT_EQ(record["quoted_total"], 30 * 100.5 + 30 * 2000);
  EXPECT_EQ(record["currency"], "SDG");
  ASSERT_EQ(record["matches"].size(), 2u);
  EXPECT_EQ(record["matches"][1]["plate"], "PRT 4001");
  EXPECT_TRUE(record["matches"][1]["owner"].is_string());
  // A changed offer replaces the old one whole, and is a new `found` step.
  ASSERT_EQ(offer(id, {{"PRT 4001", "day", 1500}}, "USD").status, 200);
  record = detail(id);
  EXPECT_EQ(record["quoted_total"], 45000);
  EXPECT_EQ(record["currency"], "USD");
  EXPECT_EQ(record["matches"].size(), 1u);
  std::vector<std::string> steps;
  // The history gains a step for each offer, even though the second one moves the request from
  // found to found. The steps are compared oldest first.
  for (const Json& h : record["history"]) steps.push_back(h["status"]);
  EXPECT_EQ(steps, (std::vector<std::string>{"pending", "processing", "found", "found"}));
  // The client reads the offer without whose vehicle it is.
  EXPECT_FALSE(detail(id, client)["matches"][0].contains("owner"));

  // A whole-month contract takes month prices: 31 January to 28 February is one month.
  const std::string month = request(d + "-01-31", d + "-02-28");
  ASSERT_EQ(to(month, "processing").status, 200);
  ASSERT_EQ(offer(month, {{"PRT 4001", "month", 2000000}, {"KRT 1002", "day", 100}}).status, 200);
  // One month at 2000000 plus 29 days at 100, for 31 January and the 28 days of February, makes
  // 2002900. Monthly and daily prices can stand side by side in one offer.
  EXPECT_EQ(detail(month)["quoted_total"], 2000000 + 29 * 100);

  // Not found clears the offer; searching again starts without one.
  ASSERT_EQ(to(month, "not_found").status, 200);
  record = detail(month);
  // Without an offer the matches are an empty list, while the total and the currency are left out
  // altogether. A reader can loop over the first but has to test for the other two.
  EXPECT_EQ(record["matches"], Json::array());
  EXPECT_FALSE(record.contains("quoted_total"));
  EXPECT_FALSE(record.contains("currency"));
  EXPECT_EQ(to(month, "pending").body["error"]["fields"]["to"], "invalid_value");
}

TEST_F(Fleet, staff_moves_are_audited_with_the_offer_before_and_after) {
  const std::string d = std::to_string(year_ahead(28));
  const std::string id = request(d + "-03-01", d + "-03-30");
  const std::string krt = vehicle("KRT 1002"), prt = vehicle("PRT 4001");
  // The steps run in order on one request, and each starts from what the one before left. A change
  // is a pair of before and after, and a field that did not change is missing: the second offer
  // lists no status because it stays found. Matches are keyed by vehicle id.
  const AuditedStep steps[] = {
      {"taken", [&] { return to(id, "processing"); }, "fleet.status", {{"status", {"pending", "processing"}}}},
      {"first offer",
       [&] {
         return offer(id, {{"KRT 1002", "day", 100}, {"PRT 4001", "day", 2000}});
       },
       "fleet.offer",
       {{"status", {"processing", "found"}},
        {"currency", {nullptr, "SDG"}},
        {"quoted_total", {nullptr, 63000}},
        {"matches",
         {Json::object(), {{krt, {{"unit", "day"}, {"price", 100}}}, {prt, {{"unit", "day"}, {"price", 2000}}}}}}}},
      {"changed offer",
       [&] {
         return offer(id, {{"PRT 4001", "day", 1500}}, "USD");
       },
       "fleet.offer",
       {{"currency", {"SDG", "USD"}},
        {"quoted_total", {63000, 45000}},
        {"matches",
         {{{krt, {{"unit", "day"}, {"price", 100}}}, {prt, {{"unit", "day"}, {"price", 2000}}}},
          {{prt, {{"unit", "day"}, {"price", 1500}}}}}}}},
      {"nothing found",
       [&] { return to(id, "not_found"); },
       "fleet.status",
       {{"status", {"found", "not_found"}},
        {"currency", {"USD", nullptr}},
        {"quoted_total", {45000, nullptr}},
        {"matches", {{{prt, {{"unit", "day"}, {"price", 1500}}}}, Json::object()}}}},
  };
  for (const AuditedStep& step : steps) {
    const Answer answer = step.act();
    ASSERT_EQ(answer.status, 200) << step.what << ": " << answer.body.dump();
    // Read right after each step, while that step's entry is still the request's latest. Reading
    // the entries after the loop would show only the last step.
    const Json entry = last_audit(id);
    EXPECT_EQ(entry["action"], step.action) << step.what;
    EXPECT_EQ(entry["changes"], step.changes) << step.what;
  }
}

TEST_F(Fleet, nothing_is_offered_or_approved_once_the_start_has_passed) {
  const std::string offered = found(date_in(3), date_in(10));
  const std::string searching = request(date_in(3), date_in(10));
  ASSERT_EQ(to(searching, "processing").status, 200);
  // Read before the clock moves, so the approval names the correct total and can be refused only
  // for its date.
  const Json total = detail(offered)["quoted_total"];
  // Four days on, a contract starting in three days has begun. Its end is still a week away, so it
  // is the start that decides, not the end.
  ASSERT_EQ(advance(4 * 86'400).status, 200);
  EXPECT_EQ(approve(offered, client, total).error_code(), "FLEET_STARTED");
  EXPECT_EQ(offer(searching, {{"KRT 1002", "day", 100}}).error_code(), "FLEET_STARTED");
  EXPECT_EQ(status_of(offered), "found");
  EXPECT_EQ(bookings_of(offered), std::vector<std::string>{});
}

TEST_F(Fleet, an_approval_is_refused_whole_and_the_request_stays_found) {
  const std::string d = std::to_string(year_ahead(28));
  // The offer changed after the client read it.
  const std::string changed = found(d + "-02-01", d + "-02-10");
  // Ten days at 100 make 1000. The offer then changes to 101 a day, 1010 in total, so the client's
  // 1000 no longer matches, and neither does 1010.01, which is one cent off.
  const Json read = detail(changed, client)["quoted_total"];
  ASSERT_EQ(offer(changed, {{"KRT 1002", "day", 101}}).status, 200);
  EXPECT_EQ(approve(changed, client, read).error_code(), "OFFER_CHANGED");
  EXPECT_EQ(approve(changed, client, 1010.01).error_code(), "OFFER_CHANGED");  // to the cent

  // A booking took one vehicle after the offer.
  const std::string busy = found(d + "-03-01", d + "-03-10", {{"KRT 1002", "day", 100}, {"PRT 4001", "day", 100}});
  const Answer booking = call("POST", "/rentals",
                              Json{{"vehicle_id", vehicle("PRT 4001")},
                                   {"unit", "day"},
                                   {"start_at", d + "-03-10"},
                                   {"duration", 1},
                                   {"organization_id", user_id(other_org)}},
                              as(admin));
  ASSERT_EQ(booking.status, 201) << booking.body.dump();
  // This form reads the current total first, so the amount is right and the refusal can come only
  // from the busy vehicle.
  Answer refused = approve(busy);
  EXPECT_EQ(refused.error_code(), "VEHICLE_BUSY");
  EXPECT_NE(refused.body["error"]["message"].get<std::string>().find("PRT 4001"), std::string::npos)
      << refused.body.dump();

  // One vehicle is no longer offered.
  const std::string paused = found(d + "-04-01", d + "-04-10", {{"KRT 1002", "day", 100}, {"PRT 4001", "day", 100}});
  // Paused after the offer was made, which is the case to test, since a paused vehicle cannot be
  // offered at all. It is listed again below because the last offer of this test uses it.
  db()->run("UPDATE vehicles SET service_status = 'paused' WHERE plate = 'KRT 1002'");
  refused = approve(paused, admin);
  EXPECT_EQ(refused.error_code(), "VEHICLE_NOT_OFFERED");
  EXPECT_NE(refused.body["error"]["message"].get<std::string>().find("KRT 1002"), std::string::npos);
  db()->run("UPDATE vehicles SET service_status = 'listed' WHERE plate = 'KRT 1002'");

  // Each refusal must leave nothing behind: no booking for the vehicle that was free, no charge,
  // and a status that still allows a new offer.
  for (const std::string& id : {changed, busy, paused}) {
    EXPECT_EQ(status_of(id), "found");
    EXPECT_EQ(bookings_of(id), std::vector<std::string>{});
    EXPECT_EQ(count("SELECT count(*) FROM charges WHERE subject_id = ?", id), 0);
  }
  // Staff change the offer; then it goes through.
  ASSERT_EQ(offer(busy, {{"KRT 1002", "day", 100}}).status, 200);
  EXPECT_EQ(approve(busy).status, 200);
}

TEST_F(Fleet, an_approval_books_every_vehicle_and_bills_the_contract_month_by_month) {
  // 31 January to 30 April of a leap year: three whole months, 91 days, with driver.
  const std::string d = std::to_string(year_ahead(29));
  const std::string id = request(d + "-01-31", d + "-04-30", "other", true);
  ASSERT_EQ(to(id, "processing").status, 200);
  ASSERT_EQ(offer(id, {{"PRT 4001", "month", 2500000}, {"KRT 1004", "day", 50000.25}}, "USD").status, 200);
  const Json total = detail(id)["quoted_total"];
  // Three months at 2500000 are 7500000 and 91 days at 50000.25 are 4550022.75, together
  // 12050022.75. The days are 30 up to 29 February, 30 from 1 to 30 March, and 31 from 31 March to
  // 30 April.
  EXPECT_EQ(total, 3 * 2500000 + 91 * 50000.25);
  const Answer approved = approve(id, admin, total);
  ASSERT_EQ(approved.status, 200) << approved.body.dump();
  const Json record = approved.body["data"];
  EXPECT_EQ(record["status"], "approved");
  EXPECT_EQ(record["actions"], Json::array());

  // The duration counts the unit of the offer: 3 months for one vehicle and 91 days for the other,
  // over the same dates. The totals are in cents, so 4550022.75 reads 455002275.
  EXPECT_EQ(bookings_of(id), (std::vector<std::string>{"PRT 4001 confirmed month 3 750000000 USD driver",
                                                       "KRT 1004 confirmed day 91 455002275 USD driver"}));
  ASSERT_EQ(record["rentals"].size(), 2u);
  EXPECT_EQ(record["rentals"][0]["plate"], "PRT 4001");
  EXPECT_EQ(record["rentals"][0]["status"], "confirmed");
  // The partner's booking keeps the rental commission in force (15%); the company's has none.
  {
    auto row = db()->query(
        "SELECT r.commission_percent, r.net, r.start_at, r.end_at FROM rentals r JOIN vehicles v ON v.id = "
        "r.vehicle_id "
        "WHERE r.fleet_request_id = ? ORDER BY r.number",
        id);
    ASSERT_TRUE(row.step());
    EXPECT_DOUBLE_EQ(row.real(0), 15.0);
    // Fifteen percent of 750000000 cents is 112500000, which leaves the partner 637500000. The
    // commission is stored with the booking.
    EXPECT_EQ(row.integer(1), 750000000 - 112500000);
    // Start and end are in seconds, and the end is 00:00 after the last day, so all 91 days are
    // counted.
    EXPECT_EQ(row.integer(3) - row.integer(2), 91 * 86'400);
    ASSERT_TRUE(row.step());
    EXPECT_TRUE(row.is_null(0));
    EXPECT_TRUE(row.is_null(1));
  }

  const Json charges = record["charges"];
  ASSERT_EQ(charges.size(), 3u);
  // Each period is counted from the contract's start, not from the period before. One month after
  // 31 January has no such day and becomes 1 March; two months after is 31 March. Stepping on from
  // 1 March would give 1 April instead.
  const char* starts[] = {"-01-31", "-03-01", "-03-31"};
  // The end is the first day after the period, so each one equals the next one's start. The last
  // is 1 May because the contract's final day is 30 April.
  const char* ends[] = {"-03-01", "-03-31", "-05-01"};
  // A monthly price falls in each period once, while a daily one is multiplied by that period's
  // own days. That makes 4000007.50 twice and 4050007.75 for the last, which add up to the
  // 12050022.75 that was offered.
  const double amounts[] = {2500000 + 30 * 50000.25, 2500000 + 30 * 50000.25, 2500000 + 31 * 50000.25};
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(charges[k]["period_start"], d + starts[k]);
    EXPECT_EQ(charges[k]["period_end"], d + ends[k]);
    EXPECT_EQ(charges[k]["amount"], amounts[k]);
    EXPECT_EQ(charges[k]["currency"], "USD");
    EXPECT_EQ(charges[k]["status"], "unpaid");
    EXPECT_TRUE(charges[k]["can_pay"]);  // staff act for the client
    sum += charges[k]["amount"].get<double>();
  }
  EXPECT_DOUBLE_EQ(sum, total.get<double>());
  // Each period is due at 00:00 Khartoum of its start.
  EXPECT_EQ(charges[1]["due_at"], d + "-02-29T22:00:00Z");
  EXPECT_TRUE(detail(id, client)["charges"][0]["can_pay"]);
  EXPECT_FALSE(detail(id, client)["charges"][0].contains("owner"));

  // The partner hears of its booking, which names the contract.
  const std::string partner_booking = text_of(
      "SELECT r.id FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id WHERE r.fleet_request_id = ? "
      "AND v.plate = 'PRT 4001'",
      id);
  EXPECT_EQ(count("SELECT count(*) FROM notifications WHERE user_id = ? AND link = '/bookings/" + partner_booking + "'",
                  user_id(owner)),
            1);
  const Json seen_by_owner = call("GET", "/rentals/" + partner_booking, {}, as(owner)).body["data"];
  EXPECT_EQ(seen_by_owner["fleet_request"]["id"], id);
  EXPECT_EQ(seen_by_owner["fleet_request"]["number"], record["number"]);
  // The partner sees the contract's id and number on its own booking, but the contract itself
  // stays closed to it, with the same 404 as for an unknown id.
  EXPECT_EQ(call("GET", "/fleet-requests/" + id, {}, as(owner)).status, 404);
  // Staff approving is in the audit log; the client hears with its first period's deadline.
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE action = 'fleet.approve' AND subject_id = ?", id), 1);
  EXPECT_EQ(count("SELECT count(*) FROM notifications WHERE user_id = ? AND link = '/fleet/" + id +
                      "' AND body_en LIKE '%upload its receipt before%'",
                  user_id(client)),
            1);
  // The vehicles are no longer free for those days.
  const std::string later = request(d + "-04-30", d + "-05-02");
  // The data is copied into a Json of its own because the answer is a temporary. A range-based for
  // would keep only a reference into it, and before C++23 the answer is gone by the time the loop
  // body runs.
  for (const Json& v : Json(call("GET", "/fleet-requests/" + later + "/vehicles", {}, as(admin)).body["data"]))
    EXPECT_NE(v["plate"], "PRT 4001");
}

TEST_F(Fleet, the_first_period_is_never_due_sooner_than_the_usual_payment_time) {
  // Starting tomorrow: 00:00 is less than a day away, so the first period moves to approval + 24 hours.
  const std::string id = found(date_in(1), date_in(40));
  const Answer approved = approve(id);
  ASSERT_EQ(approved.status, 200) << approved.body.dump();
  auto row = db()->query(
      "SELECT due_at - created_at, period_start FROM charges WHERE subject_id = ? ORDER BY period_start", id);
  ASSERT_TRUE(row.step());
  // The due time is measured from the moment the charge was made. A few seconds are allowed
  // because the two times need not be taken in the same instant.
  EXPECT_NEAR(static_cast<double>(row.integer(0)), 24 * 3600.0, 5.0);
  // Only the deadline moves. The period itself still begins with the contract, tomorrow.
  EXPECT_EQ(row.text(1), date_in(1));
  ASSERT_TRUE(row.step());
  // The later period starts weeks ahead, so its deadline needs no such extension and lies well
  // beyond a day.
  EXPECT_GT(row.integer(0), 24 * 3600);
  // The client approving tells the staff, as its request did.
  EXPECT_EQ(count("SELECT count(*) FROM notifications WHERE user_id = ? AND link = '/admin/fleet/" + id + "'",
                  user_id(admin)),
            2);
  // The audit log has an entry for approvals by staff, not for one by the client.
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE subject_id = ? AND action = 'fleet.approve'", id), 0);
}

TEST_F(Fleet, of_two_answers_at_once_exactly_one_wins) {
  const std::string d = std::to_string(year_ahead(28));
  for (int round = 0; round < 6; ++round) {
    // Each round has a month to itself, January to June, so a vehicle booked in one round is free
    // in the next. The written zero works because the month stays below ten.
    const std::string start = d + "-0" + std::to_string(round + 1) + "-01";
    const std::string end = d + "-0" + std::to_string(round + 1) + "-05";
    const std::string id = found(start, end);
    const Json total = detail(id)["quoted_total"];
    // One slot for each thread. They write different elements, and both are read only after the
    // join, so no lock is needed.
    Answer answers[2];
    // Two approvals, or an approval and a rejection.
    const auto send = [&](int i) {
      // The first sender is the client approving. The second is the admin, who approves in even
      // rounds and rejects in odd ones. Both approvals carry the correct total, so neither can
      // fail with OFFER_CHANGED.
      answers[i] = i == 0 || round % 2 == 0
                       ? approve(id, i == 0 ? client : admin, total)
                       : call("POST", "/fleet-requests/" + id + "/reject", Json::object(), as(admin));
    };
    std::thread other(send, 1);
    send(0);
    other.join();
    // A multiset because either side may win; only the pair of one success and one conflict
    // matters.
    std::multiset<int> statuses = {answers[0].status, answers[1].status};
    EXPECT_EQ(statuses, (std::multiset<int>{200, 409})) << "round " << round;
    EXPECT_EQ((answers[0].status == 409 ? answers[0] : answers[1]).error_code(), "FLEET_STATE") << "round " << round;
    const std::size_t booked = bookings_of(id).size();
    // When the rejection wins, neither a booking nor a charge may exist. When an approval wins
    // there is exactly one of each, since the offer has one vehicle and five days fit in one
    // period.
    EXPECT_EQ(booked, status_of(id) == "approved" ? 1u : 0u) << "round " << round;
    EXPECT_EQ(count("SELECT count(*) FROM charges WHERE subject_id = ?", id), status_of(id) == "approved" ? 1 : 0);
  }
}

TEST_F(Fleet, an_approval_racing_a_booking_for_the_same_vehicle_lets_exactly_one_through) {
  const std::string d = std::to_string(year_ahead(28));
  for (int round = 0; round < 6; ++round) {
    const std::string start = d + "-0" + std::to_string(round + 1) + "-10";
    const std::string id = found(start, d + "-0" + std::to_string(round + 1) + "-12");
    const Json total = detail(id)["quoted_total"];
    Answer answers[2];
    const auto send = [&](int i) {
      // The booking is for the contract's first day and the same vehicle, so both cannot hold. It
      // is made by another organization for itself, through a different path from the approval, so
      // the two must be kept apart at the vehicle, not at the request.
      answers[i] =
          i == 0
              ? approve(id, client, total)
              : call("POST", "/rentals",
                     Json{{"vehicle_id", vehicle("KRT 1002")}, {"unit", "day"}, {"start_at", start}, {"duration", 1}},
                     as(other_org));
    };
    std::thread other(send, 1);
    send(0);
    other.join();
    const bool approved = answers[0].status == 200;
    // Comparing two booleans for inequality demands exactly one success: both succeeding fails the
    // check, and so does neither.
    EXPECT_NE(approved, answers[1].status == 201) << "round " << round;
    EXPECT_EQ((approved ? answers[1] : answers[0]).error_code(), "VEHICLE_BUSY") << "round " << round;
    // An approval that lost the race leaves the request found, so staff can still offer another
    // vehicle.
    EXPECT_EQ(status_of(id), approved ? "approved" : "found") << "round " << round;
  }
}

TEST_F(Fleet, late_periods_are_counted_and_listed_but_a_waiting_receipt_is_not_late) {
  // The demo contract: period 1 paid, period 2 late, period 3 not yet due.
  // The live one: the demo's past contracts are numbered below it.
  const std::string demo =
      text_of("SELECT id FROM fleet_requests WHERE status = ? ORDER BY number DESC LIMIT 1", "approved");
  // Finds the demo contract in a filtered list as the given user would see it. A null result means
  // that the list came but the contract is not in it, which the checks below rely on.
  const auto row_of = [&](const std::string& query, const std::string& who) {
    const Answer list = call("GET", "/fleet-requests" + query, {}, as(who));
    EXPECT_EQ(list.status, 200) << list.body.dump();
    for (const Json& row : list.body["data"])
      if (row["id"] == demo) return row;
    return Json();
  };
  EXPECT_EQ(row_of("", admin)["overdue_periods"], 1);
  // Counts late periods over all contracts, not requests. It is the same 1 as in the row because
  // the demo contract is the only one with a late period.
  EXPECT_EQ(fleet::overdue_periods(*db(), std::time(nullptr)), 1);  // the dashboard's count
  EXPECT_EQ(row_of("?overdue=1", admin)["id"], demo);
  EXPECT_EQ(call("GET", "/fleet-requests?overdue=1", {}, as(admin)).body["meta"]["total"], 1);
  EXPECT_EQ(row_of("?overdue=1&status=approved", other_org)["overdue_periods"], 1);
  EXPECT_TRUE(call("GET", "/fleet-requests?overdue=1", {}, as(client)).body["data"].empty());

  std::vector<std::string> charges;
  {
    auto rows = db()->query("SELECT id FROM charges WHERE subject_id = ? ORDER BY period_start", demo);
    while (rows.step()) charges.push_back(rows.text(0));
  }
  ASSERT_EQ(charges.size(), 3u);
  // A receipt waiting: the money may have arrived.
  const std::string receipt = money::seed_receipt(*db(), data_dir(), {charges[1]});
  EXPECT_EQ(row_of("", admin)["overdue_periods"], 0);
  EXPECT_TRUE(row_of("?overdue=1", admin).is_null());
  // Rejected, the period is late again.
  const Answer rejected =
      call("POST", "/payments/" + receipt + "/reject", Json{{"reason", "Not on our statement"}}, as(admin));
  ASSERT_EQ(rejected.status, 200) << rejected.body.dump();
  EXPECT_EQ(row_of("", admin)["overdue_periods"], 1);
  // Once the third period's day has come, two are late.
  ASSERT_EQ(advance(20 * 86'400).status, 200);
  EXPECT_EQ(row_of("?overdue=1", admin)["overdue_periods"], 2);
  // The function takes the time as an argument, and std::time does not follow the test clock, so
  // the same 20 days are added by hand.
  EXPECT_EQ(fleet::overdue_periods(*db(), std::time(nullptr) + 20 * 86'400), 2);
  // A contract that is no longer approved has no late periods to follow.
  db()->run("UPDATE fleet_requests SET status = 'rejected' WHERE id = ?", demo);
  EXPECT_EQ(row_of("", admin)["overdue_periods"], 0);
}

TEST_F(Fleet, each_user_sees_what_the_request_shows_them) {
  const std::string id = found(date_in(30), date_in(40), {{"PRT 4001", "day", 100}});
  // Staff see the client and whose vehicles are offered.
  const Json staff = detail(id);
  EXPECT_EQ(staff["organization"]["name"], "Nile Freight Company");
  EXPECT_TRUE(staff["organization"]["contact_person"].is_string());
  EXPECT_EQ(staff["organization"]["phone"], "+249912345607");
  EXPECT_TRUE(staff["matches"][0]["owner"].is_string());
  EXPECT_TRUE(staff["matches"][0]["photo_url"].is_string());
  const Json mine = detail(id, client);
  EXPECT_FALSE(mine.contains("organization"));
  EXPECT_FALSE(mine["matches"][0].contains("owner"));
  EXPECT_EQ(mine["matches"][0]["plate"], "PRT 4001");

  const Answer staff_list = call("GET", "/fleet-requests", {}, as(employee));
  // Staff see every request, the demo's past ones too.
  EXPECT_EQ(staff_list.body["meta"]["total"], count("SELECT count(*) FROM fleet_requests WHERE number > ?", "0"));
  EXPECT_TRUE(staff_list.body["data"][0]["organization"]["name"].is_string());
  EXPECT_EQ(staff_list.body["data"][0]["id"], id);  // newest first
  const Answer client_list = call("GET", "/fleet-requests", {}, as(client));
  EXPECT_EQ(client_list.body["meta"]["total"], 4);  // three of the demo's and this one
  EXPECT_FALSE(client_list.body["data"][0].contains("organization"));
  // The demo's waiting offer and the one made above.
  EXPECT_EQ(call("GET", "/fleet-requests?status=found", {}, as(client)).body["meta"]["total"], 2);
  // Partners and drivers have no fleet list at all, hence 403. A single request that is not the
  // reader's own answers 404 instead and does not reveal that it exists.
  for (const char* who : {owner, driver}) EXPECT_EQ(call("GET", "/fleet-requests", {}, as(who)).status, 403) << who;
  EXPECT_EQ(call("GET", "/fleet-requests/" + id, {}, as(other_org)).status, 404);
  EXPECT_EQ(call("GET", "/fleet-requests/nothing-here", {}, as(admin)).status, 404);
}

TEST_F(Fleet, the_demo_offer_can_be_approved_and_its_numbers_follow_on) {
  const std::string demo = text_of("SELECT id FROM fleet_requests WHERE status = ?", "found");
  const Answer approved = approve(demo);
  ASSERT_EQ(approved.status, 200) << approved.body.dump();
  EXPECT_EQ(approved.body["data"]["rentals"].size(), 2u);
  EXPECT_EQ(approved.body["data"]["charges"].size(), 1u);  // one whole month: one period
  const Answer made = create(client, ask(date_in(5), date_in(6)));
  // Numbers run on from the demo data, so adding a demo request changes the number expected here.
  EXPECT_EQ(made.body["data"]["number"], 2007);
  EXPECT_EQ(made.body["data"]["status"], "pending");
}

TEST_F(Fleet, a_contract_vehicle_is_handed_over_from_its_first_day_once_paid_and_returned_at_its_end) {
  // The demo's offer: PRT 4001, the partner's, for one whole month from 60 days on.
  const std::string demo = text_of("SELECT id FROM fleet_requests WHERE status = ?", "found");
  ASSERT_EQ(approve(demo).status, 200);
  const std::string rental = booking_of(demo, "PRT 4001");
  // Taken from the booking itself, so the clock is later moved to exactly the first and the last
  // limit rather than to a date worked out in the test.
  const std::int64_t start_at = booking_number(rental, "start_at"), end_at = booking_number(rental, "end_at");

  // The approval day: neither hand-over nor return, by the owner or by staff.
  for (const std::string& who : {std::string(owner), std::string(admin)}) {
    // The two refusals differ in kind: a hand-over is only too early, while a return is impossible
    // from confirmed, whatever the date.
    EXPECT_EQ(move_booking(rental, "active", who).error_code(), "RENTAL_NOT_STARTED") << who;
    EXPECT_EQ(move_booking(rental, "completed", who).error_code(), "RENTAL_STATE") << who;
  }
  EXPECT_EQ(booking_actions(rental), std::vector<std::string>{});
  EXPECT_EQ(booking_actions(rental, admin), std::vector<std::string>{"cancel"});
  // Its first day, still unpaid.
  advance_to(start_at);
  const Answer unpaid = move_booking(rental, "active");
  EXPECT_EQ(unpaid.status, 409);
  EXPECT_EQ(unpaid.error_code(), "RENTAL_UNPAID");
  EXPECT_EQ(booking_actions(rental), std::vector<std::string>{});
  EXPECT_EQ(earnings_of(rental), std::vector<std::string>{});

  // Paid: the owner earns the period, and hands over.
  pay(period_charges(demo).at(0));
  // The period's gross for this vehicle is 212500000 cents. Fifteen percent, 31875000, is kept,
  // and 180625000 remains. The contract has a second vehicle, but its share is not in this
  // booking's earnings.
  EXPECT_EQ(earnings_of(rental), std::vector<std::string>{"212500000 180625000"});
  EXPECT_EQ(booking_actions(rental), std::vector<std::string>{"start"});
  ASSERT_EQ(move_booking(rental, "active").status, 200);

  // Not returned before the contract's end; then returned, with no second earning.
  EXPECT_EQ(move_booking(rental, "completed").error_code(), "RENTAL_NOT_ENDED");
  EXPECT_EQ(booking_actions(rental), std::vector<std::string>{});
  // The end is 00:00 after the last day of use, and at that very second the return becomes
  // possible.
  advance_to(end_at);
  EXPECT_EQ(booking_actions(rental), std::vector<std::string>{"complete"});
  ASSERT_EQ(move_booking(rental, "completed").status, 200);
  EXPECT_EQ(earnings_of(rental), std::vector<std::string>{"212500000 180625000"});
}

TEST_F(Fleet, an_owner_earns_each_period_as_it_is_paid_and_the_periods_make_the_offer) {
  // 31 January to 30 April of a leap year: periods of 30, 30 and 31 days at 333.33 a day, 15% kept.
  const std::string d = std::to_string(year_ahead(29));
  const std::string id = found(d + "-01-31", d + "-04-30", {{"PRT 4001", "day", 333.33}});
  ASSERT_EQ(approve(id).status, 200);
  const std::string rental = booking_of(id, "PRT 4001");
  const std::vector<std::string> periods = period_charges(id);
  ASSERT_EQ(periods.size(), 3u);

  // Paid out of order; each payment earns its own period once.
  struct Paid {
    int period;
    std::vector<std::string> earnings;
  };
  // Daily periods give 31 x 333.33 = 10333.23 and 30 x 333.33 = 9999.90. Their commissions are
  // 154998, 149999 and 149998 cents. The two equal periods differ by a cent on purpose: rounding
  // 149998.5 up both times would keep 454996, one more than on the whole total.
  const Paid paid[] = {
      {2, {"1033323 878325"}},
      {0, {"1033323 878325", "999990 849991"}},
      {1, {"1033323 878325", "999990 849991", "999990 849992"}},
  };
  for (const Paid& step : paid) {
    pay(periods.at(step.period));
    EXPECT_EQ(earnings_of(rental), step.earnings) << "period " << step.period;
  }
  // Together what the offer promised: the booking's total and its net.
  auto row = db()->query("SELECT sum(gross_cents), sum(net_cents) FROM earnings WHERE subject_id = ?", rental);
  ASSERT_TRUE(row.step());
  EXPECT_EQ(row.integer(0), booking_number(rental, "total"));
  EXPECT_EQ(row.integer(1), booking_number(rental, "net"));
  // Fifteen percent of 3033303 is 454995.45, rounded to 454995, so the owner's net is 2578308. The
  // three nets above add up to just that.
  EXPECT_EQ(row.integer(1), 3033303 - 454995);
}

TEST_F(Fleet, a_booking_cancelled_by_hand_earns_no_period_paid_after_and_company_vehicles_earn_nothing) {
  const std::string d = std::to_string(year_ahead(28));
  // Two calendar months, so two periods, with a partner's and a company's vehicle in one contract
  // to compare what each earns.
  const std::string id = found(d + "-03-01", d + "-04-30", {{"PRT 4001", "day", 100}, {"KRT 1002", "day", 100}});
  ASSERT_EQ(approve(id).status, 200);
  const std::string partners = booking_of(id, "PRT 4001"), companys = booking_of(id, "KRT 1002");
  const std::vector<std::string> periods = period_charges(id);
  ASSERT_EQ(periods.size(), 2u);
  pay(periods.at(0));
  // March has 31 days at 100, which is 310000 cents, less 15 percent or 46500.
  EXPECT_EQ(earnings_of(partners), std::vector<std::string>{"310000 263500"});
  const Answer cancelled =
      call("POST", "/rentals/" + partners + "/cancel", Json{{"reason", "Vehicle off the road"}}, as(admin));
  ASSERT_EQ(cancelled.status, 200) << cancelled.body.dump();
  // The contract still bills April and the payment is confirmed as usual, but the cancelled
  // booking gets no part of it. What it earned for March stays.
  pay(periods.at(1));
  EXPECT_EQ(earnings_of(partners), std::vector<std::string>{"310000 263500"});
  EXPECT_EQ(earnings_of(companys), std::vector<std::string>{});
}

TEST_F(Fleet, the_demo_bookings_keep_to_their_days_and_earn_only_what_was_paid) {
  // Each query selects the bookings that break a rule, so no rows means the rule holds.
  // ADD_FAILURE does not stop the test, and every offending booking is reported by its number.
  const auto none = [&](const char* what, const std::string& sql) {
    auto rows = db()->query(sql);
    while (rows.step()) ADD_FAILURE() << what << ": booking " << rows.text(0);
  };
  // Goes by the time in the booking's history, because the status alone tells only that it was
  // completed, not when.
  none("completed before its end",
       "SELECT r.number FROM rentals r JOIN rental_history h ON h.rental_id = r.id AND h.status = 'completed' "
       "WHERE h.at < r.end_at");
  none("a contract's vehicle handed over before its first day",
       "SELECT r.number FROM rentals r JOIN rental_history h ON h.rental_id = r.id AND h.status = 'active' "
       "WHERE r.fleet_request_id IS NOT NULL AND h.at < r.start_at");
  // Only the first period is looked at, since it is the one that has to be paid before the
  // hand-over. A later period may be unpaid while the vehicle is in use.
  none("a contract's vehicle handed over unpaid",
       "SELECT r.number FROM rentals r WHERE r.fleet_request_id IS NOT NULL AND r.status IN ('active', 'completed') "
       "AND (SELECT c.status FROM charges c WHERE c.subject_id = r.fleet_request_id ORDER BY c.period_start "
       "LIMIT 1) <> 'paid'");
  // A contract's earning names the charge it came from. One without a charge must belong to an
  // ordinary booking, whose own rental charge then has to be paid.
  none("earned unpaid",
       "SELECT r.number FROM earnings e JOIN rentals r ON r.id = e.subject_id WHERE NOT EXISTS (SELECT 1 FROM "
       "charges c WHERE c.status = 'paid' AND (c.id = e.charge_id OR (e.charge_id IS NULL AND c.kind = 'rental' "
       "AND c.subject_id = r.id)))");
  // Each earning of a contract's booking is one paid period's, once.
  none("a period earned twice",
       "SELECT r.number FROM earnings e JOIN rentals r ON r.id = e.subject_id WHERE r.fleet_request_id IS NOT NULL "
       "GROUP BY e.subject_id, e.charge_id HAVING count(*) > 1 OR e.charge_id IS NULL");
}

}  // namespace
}  // namespace dv::test

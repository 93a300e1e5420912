// Bookings: who may do what in which status, what a booking is refused
// for, where intervals meet, racing bookings, the unpaid deadline on the
// test clock, payment to earning, idempotent booking and who sees what.
#include <algorithm>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "harness.hpp"
#include "money/charges.hpp"
#include "platform/clock.hpp"

namespace dv::test {
namespace {

constexpr const char* admin = "admin@dunvelo.test";
constexpr const char* client = "company@dunvelo.test";  // books the partner's truck
constexpr const char* other_org = "org@dunvelo.test";
constexpr const char* owner = "partner@dunvelo.test";  // owns PRT 4001
constexpr const char* driver = "driver@dunvelo.test";

// Signs in five accounts before each test and keeps their headers, so that a test names a user by
// e-mail. The helpers book, act, pay and move time through the API; they go to the database only
// to look things up and to set states directly.
class Rentals : public ApiTest {
 protected:
  // With true the server gets a clock that advance() can move.
  void configure(http::Config& config) override { config.clock = std::make_shared<platform::Clock>(true); }

  void SetUp() override {
    // The base fixture has to be up before the first sign_in.
    ApiTest::SetUp();
    for (const char* email : {admin, client, other_org, owner, driver}) who_[email] = bearer(sign_in(email));
  }

  // at() throws for an e-mail that SetUp did not sign in. The reference is to the stored headers,
  // so callers that add to them take a copy first.
  const httplib::Headers& as(const std::string& email) { return who_.at(email); }

  // Returns the first column of the first row, or an empty string when nothing matches. The
  // statement must have exactly one placeholder, filled with key. status_of uses it too, so the
  // text need not be an id.
  std::string id_of(const std::string& sql, const std::string& key) {
    auto row = db()->query(sql, key);
    return row.step() ? row.text(0) : std::string();
  }
  std::string user_id(const std::string& email) { return id_of("SELECT id FROM users WHERE email = ?", email); }
  std::string vehicle(const std::string& plate) { return id_of("SELECT id FROM vehicles WHERE plate = ?", plate); }
  std::string status_of(const std::string& id) { return id_of("SELECT status FROM rentals WHERE id = ?", id); }
  std::string charge_of(const std::string& id) {
    return id_of("SELECT id FROM charges WHERE kind = 'rental' AND subject_id = ?", id);
  }

  Answer book(const std::string& who, Json body, const std::string& key = "") {
    // A copy: an Idempotency-Key added to the stored headers would go out with this user's later
    // requests as well.
    auto headers = as(who);
    if (!key.empty()) headers.emplace("Idempotency-Key", key);
    // Staff book on behalf of an organization, so client is filled in unless the test names one.
    // Other users' bodies go out as they are.
    if (auth_is_staff(who) && !body.contains("organization_id")) body["organization_id"] = user_id(client);
    return call("POST", "/rentals", body, headers);
  }
  static bool auth_is_staff(const std::string& who) { return who == admin; }

  // start is a date without a time, as bookings by the day require.
  static Json day_booking(const std::string& vehicle_id, const std::string& start, int days = 1) {
    return {{"vehicle_id", vehicle_id}, {"unit", "day"}, {"start_at", start}, {"duration", days}};
  }

  // client's booking of the partner's truck, `day` days ahead, put in `status`.
  std::string booking_in(const std::string& status, int day) {
    // The booking is made through the API, so that its charge exists, and its status is then
    // written directly. Nothing else that goes with a status happens: a "confirmed" booking made
    // this way has not been paid. Callers must choose a day on which the truck is free.
    const Answer made = book(client, day_booking(vehicle("PRT 4001"), date_in(day)));
    // EXPECT, because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(made.status, 201) << made.body.dump();
    const std::string id = made.body["data"].value("id", "");
    db()->run("UPDATE rentals SET status = ? WHERE id = ?", status, id);
    return id;
  }

  // Starting and completing share one route and differ in the target status. An action that is
  // none of the first three is sent as a cancellation.
  Answer act(const std::string& action, const std::string& who, const std::string& id) {
    const std::string path = "/rentals/" + id;
    if (action == "view") return call("GET", path, {}, as(who));
    if (action == "start") return call("POST", path + "/status", Json{{"to", "active"}}, as(who));
    if (action == "complete") return call("POST", path + "/status", Json{{"to", "completed"}}, as(who));
    return call("POST", path + "/cancel", Json::object(), as(who));
  }

  // Steps add up: 23 hours followed by 2 hours puts the server 25 hours ahead. The request carries
  // no sign-in.
  Answer advance(std::int64_t seconds) { return call("POST", "/test/clock", Json{{"advance_seconds", seconds}}); }

  // Confirms a receipt uploaded for the booking's charge, as staff do.
  void pay(const std::string& id) {
    // The receipt's id is the payment id in the confirm route. The booking needs a charge already,
    // which booking through the API gives it.
    const std::string receipt = money::seed_receipt(*db(), data_dir(), {charge_of(id)});
    const Answer confirmed = call("POST", "/payments/" + receipt + "/confirm", Json::object(), as(admin));
    // A failed ASSERT leaves only pay(), not the test that called it.
    ASSERT_EQ(confirmed.status, 200) << confirmed.body.dump();
  }

 private:
  std::map<std::string, httplib::Headers> who_;
};

// One letter per status: requested, confirmed, active, completed, cancelled.
// y allowed, F 403 FORBIDDEN, S 409 RENTAL_STATE, N 404 NOT_FOUND.
const ActionRow table[] = {
    {admin, "view", "yyyyy"},      {admin, "start", "SySSS"},     {admin, "complete", "SSySS"},
    {admin, "cancel", "yySSS"},    {client, "view", "yyyyy"},     {client, "start", "FFFFF"},
    {client, "complete", "FFFFF"}, {client, "cancel", "yySSS"},   {owner, "view", "yyyyy"},
    {owner, "start", "SySSS"},     {owner, "complete", "SSySS"},  {owner, "cancel", "FFFFF"},
    {other_org, "view", "NNNNN"},  {other_org, "start", "NNNNN"}, {other_org, "cancel", "NNNNN"},
    {driver, "view", "NNNNN"},     {driver, "complete", "NNNNN"}, {driver, "cancel", "NNNNN"},
};

TEST_F(Rentals, every_action_for_every_user_in_every_status) {
  const char* statuses[] = {"requested", "confirmed", "active", "completed", "cancelled"};
  // Each booking gets a day of its own, so none is refused because the truck is busy: 18 rows with
  // 5 statuses make 90 bookings, on days 41 to 130. All lie ahead, so the rule about bookings that
  // have started doesn't come into play.
  int day = 40;
  for (const ActionRow& row : table) {
    for (int s = 0; s < 5; ++s) {
      // A fresh booking for each cell, since an allowed action changes the status and would spoil
      // the next check.
      const std::string id = booking_in(statuses[s], ++day);
      const std::string what = std::string(row.who) + " " + row.action + " in " + statuses[s];
      // The detail offers exactly what the rule allows.
      if (row.by_status[s] != 'N' && std::string(row.action) == "view") {
        // The expected set is gathered from all rows of this user in column s. For admin in
        // "confirmed", s is 1, and the rows with y there, besides view, are start and cancel.
        EXPECT_EQ(offered_actions(act("view", row.who, id)), allowed_actions(table, row.who, s)) << what;
      }
      // The letter decides both status and error code; RENTAL_STATE is the code expected for S.
      expect_as_table_says(act(row.action, row.who, id), row.by_status[s], "RENTAL_STATE", what);
    }
  }
}

TEST_F(Rentals, a_client_gives_back_a_paid_booking_only_before_it_starts_and_a_fleet_booking_never) {
  const std::string paid = booking_in("confirmed", 3);
  const std::string fleet = booking_in("requested", 10);
  // Only the link to a fleet request changes. The table lets a client cancel a "requested"
  // booking, so the FORBIDDEN below comes from this link.
  db()->run("UPDATE rentals SET fleet_request_id = 'f1' WHERE id = ?", fleet);
  EXPECT_EQ(act("cancel", client, fleet).error_code(), "FORBIDDEN");
  // Four days pass the start of the booking made for three days ahead. Its status is still
  // "confirmed", so time alone turns the client's cancellation from allowed into refused.
  ASSERT_EQ(advance(4 * 86'400).status, 200);
  const Answer late = act("cancel", client, paid);
  EXPECT_EQ(late.error_code(), "RENTAL_STATE");
  // The detail has to agree with the refusal and offer the client nothing.
  EXPECT_EQ(act("view", client, paid).body["data"]["actions"], Json::array());
  // Staff still may.
  EXPECT_EQ(act("cancel", admin, paid).status, 200);
}

// One request that must fail. The test completes the body before sending it: the plate becomes a
// vehicle id, and a missing duration becomes 1.
struct Refused {
  const char* what;
  const char* who;
  Json body;  // vehicle given by plate in "plate"
  int status;
  const char* code;  // error code, or "field:code"
};

TEST_F(Rentals, bookings_are_refused_with_the_reason) {
  // Far enough ahead that the start is not itself a reason to refuse; cases about the start set
  // their own.
  const std::string ahead = date_in(30);
  const Refused cases[] = {
      {"vehicle under review",
       client,
       {{"plate", "PRT 4002"}, {"unit", "day"}, {"start_at", ahead}},
       409,
       "VEHICLE_NOT_OFFERED"},
      {"vehicle paused",
       client,
       {{"plate", "KRT 1003"}, {"unit", "day"}, {"start_at", ahead}},
       409,
       "VEHICLE_NOT_OFFERED"},
      {"no hour price",
       client,
       {{"plate", "KRT 1002"}, {"unit", "hour"}, {"start_at", ahead + "T10:00"}},
       422,
       "unit:no_price"},
      {"no driver",
       client,
       {{"plate", "KRT 1002"}, {"unit", "day"}, {"start_at", ahead}, {"with_driver", true}},
       422,
       "with_driver:no_driver"},
      {"day with a time",
       client,
       {{"plate", "PRT 4001"}, {"unit", "day"}, {"start_at", ahead + "T10:00"}},
       422,
       "start_at:invalid_format"},
      {"no such date",
       client,
       {{"plate", "PRT 4001"}, {"unit", "day"}, {"start_at", "2031-02-30"}},
       422,
       "start_at:invalid_format"},
      {"day yesterday",
       client,
       {{"plate", "PRT 4001"}, {"unit", "day"}, {"start_at", date_in(-1)}},
       422,
       "start_at:past"},
      {"month yesterday",
       client,
       {{"plate", "PRT 4001"}, {"unit", "month"}, {"start_at", date_in(-1)}},
       422,
       "start_at:past"},
      {"hour this morning",
       client,
       {{"plate", "PRT 4001"}, {"unit", "hour"}, {"start_at", date_in(-1) + "T23:59"}},
       422,
       "start_at:past"},
      {"241 hours",
       client,
       {{"plate", "PRT 4001"}, {"unit", "hour"}, {"start_at", ahead + "T10:00"}, {"duration", 241}},
       422,
       "duration:too_big"},
      {"366 days",
       client,
       {{"plate", "PRT 4001"}, {"unit", "day"}, {"start_at", ahead}, {"duration", 366}},
       422,
       "duration:too_big"},
      {"25 months",
       client,
       {{"plate", "PRT 4001"}, {"unit", "month"}, {"start_at", ahead}, {"duration", 25}},
       422,
       "duration:too_big"},
      // Dates are answered with four-digit years: no booking runs past 9999.
      {"days past the year 9999",
       client,
       {{"plate", "PRT 4001"}, {"unit", "day"}, {"start_at", "9999-12-31"}, {"duration", 2}},
       422,
       "duration:too_big"},
      {"hours past the year 9999",
       client,
       {{"plate", "PRT 4001"}, {"unit", "hour"}, {"start_at", "9999-12-31T23:00"}, {"duration", 2}},
       422,
       "duration:too_big"},
      {"months past the year 9999",
       client,
       {{"plate", "PRT 4001"}, {"unit", "month"}, {"start_at", "9999-12-01"}, {"duration", 2}},
       422,
       "duration:too_big"},
      {"staff without client",
       admin,
       {{"plate", "PRT 4001"}, {"unit", "day"}, {"start_at", ahead}, {"organization_id", nullptr}},
       422,
       "organization_id:required"},
      {"client not an organization",
       admin,
       {{"plate", "PRT 4001"}, {"unit", "day"}, {"start_at", ahead}, {"organization_id", "partner"}},
       422,
       "organization_id:invalid_value"},
      {"for another organization",
       client,
       {{"plate", "PRT 4001"}, {"unit", "day"}, {"start_at", ahead}, {"organization_id", "org"}},
       403,
       "FORBIDDEN"},
      {"vehicle partner", owner, {{"plate", "KRT 1001"}, {"unit", "day"}, {"start_at", ahead}}, 403, "FORBIDDEN"},
      {"driver", driver, {{"plate", "KRT 1001"}, {"unit", "day"}, {"start_at", ahead}}, 403, "FORBIDDEN"},
  };
  // Counted before and after all cases, so that a request answered with an error but stored all
  // the same would show.
  std::int64_t before = 0;
  {
    auto row = db()->query("SELECT count(*) FROM rentals");
    row.step();
    before = row.integer(0);
  }
  for (const Refused& one : cases) {
    // The cases are const, so each body is completed in a copy.
    Json body = one.body;
    body["vehicle_id"] = vehicle(body["plate"]);
    body.erase("plate");
    if (!body.contains("duration")) body["duration"] = 1;
    if (body.contains("organization_id")) {
      if (body["organization_id"].is_null())
        body.erase("organization_id");
      else
        body["organization_id"] = user_id(body["organization_id"].get<std::string>() + "@dunvelo.test");
    }
    auto headers = as(one.who);
    // Sent with call() and not book(), which would fill in the organization for staff and hide the
    // "staff without client" case.
    const Answer answer = call("POST", "/rentals", body, headers);
    EXPECT_EQ(answer.status, one.status) << one.what << ": " << answer.body.dump();
    const std::string code = one.code;
    // A colon marks an error on one field: "unit:no_price" expects no_price under
    // error.fields.unit. Without a colon the whole text is the answer's error code.
    const auto colon = code.find(':');
    if (colon == std::string::npos) {
      EXPECT_EQ(answer.error_code(), code) << one.what;
    } else {
      EXPECT_EQ(answer.body["error"]["fields"][code.substr(0, colon)], code.substr(colon + 1)) << one.what;
    }
    // Each refusal must also carry a message for people, whatever its code.
    EXPECT_FALSE(answer.body["error"].value("message", "").empty()) << one.what;
  }
  auto row = db()->query("SELECT count(*) FROM rentals");
  row.step();
  EXPECT_EQ(row.integer(0), before);
}

// Each step books the partner's truck (priced by the hour, day and month)
// and expects a booking with these ends (UTC) or a refusal.
struct Step {
  std::string start_at;
  const char* unit;
  int duration;
  int status;
  std::string start_utc, end_utc;  // checked when made
};

TEST_F(Rentals, intervals_are_read_in_khartoum_time_and_touching_ones_do_not_overlap) {
  // A year ahead with 28 days in February, so the expected ends are fixed.
  const std::string y = std::to_string(year_ahead(28));
  // The order counts, because each booking made stands in the way of later steps. Khartoum is two
  // hours ahead of UTC, so 31 January begins there at 22:00Z on the 30th. Two hours from 22:00
  // local time on the 30th end exactly where the month's booking begins and are accepted; two
  // hours from 23:00 run one hour into it and are refused.
  const Step steps[] = {
      // 31 January + 1 month ends at the start of 1 March.
      {y + "-01-31", "month", 1, 201, y + "-01-30T22:00:00Z", y + "-02-28T22:00:00Z"},
      {y + "-02-28", "day", 1, 409, "", ""},
      {y + "-03-01", "day", 1, 201, y + "-02-28T22:00:00Z", y + "-03-01T22:00:00Z"},
      {y + "-01-31T01:00", "hour", 1, 409, "", ""},
      {y + "-01-30T23:00", "hour", 2, 409, "", ""},
      {y + "-01-30T22:00", "hour", 2, 201, y + "-01-30T20:00:00Z", y + "-01-30T22:00:00Z"},
      // Hours across midnight in Khartoum, and the days on either side.
      {y + "-05-10T22:00", "hour", 4, 201, y + "-05-10T20:00:00Z", y + "-05-11T00:00:00Z"},
      {y + "-05-10", "day", 1, 409, "", ""},
      {y + "-05-11", "day", 1, 409, "", ""},
      {y + "-05-11T02:00", "hour", 1, 201, y + "-05-11T00:00:00Z", y + "-05-11T01:00:00Z"},
      {y + "-05-10T21:00", "hour", 1, 201, y + "-05-10T19:00:00Z", y + "-05-10T20:00:00Z"},
      // Months keep their day when the last month has it, else end on the 1st after it.
      {y + "-06-15", "month", 2, 201, y + "-06-14T22:00:00Z", y + "-08-14T22:00:00Z"},
      {y + "-10-31", "month", 1, 201, y + "-10-30T22:00:00Z", y + "-11-30T22:00:00Z"},
  };
  const std::string truck = vehicle("PRT 4001");
  std::map<std::string, std::string> made;
  for (const Step& step : steps) {
    const Answer answer = book(
        client, {{"vehicle_id", truck}, {"unit", step.unit}, {"start_at", step.start_at}, {"duration", step.duration}});
    // Stops at the first surprise, since a booking wrongly made or refused would change what later
    // steps meet.
    ASSERT_EQ(answer.status, step.status) << step.start_at << " " << step.unit << ": " << answer.body.dump();
    if (step.status == 409) {
      EXPECT_EQ(answer.error_code(), "VEHICLE_BUSY");
      continue;
    }
    // Kept by start, so that one of them can be cancelled below.
    made[step.start_at] = answer.body["data"]["id"];
    EXPECT_EQ(answer.body["data"]["start_at"], step.start_utc) << step.start_at;
    EXPECT_EQ(answer.body["data"]["end_at"], step.end_utc) << step.start_at;
  }
  // A cancelled booking holds nothing: its period can be booked again.
  const Json late_hour = {{"vehicle_id", truck}, {"unit", "hour"}, {"start_at", y + "-05-10T23:00"}, {"duration", 1}};
  // 23:00 to midnight lies inside the four hours booked from 22:00. The booking that ends at 22:00
  // doesn't reach it, so cancelling the one is enough to free the hour.
  EXPECT_EQ(book(client, late_hour).error_code(), "VEHICLE_BUSY");
  ASSERT_EQ(act("cancel", admin, made.at(y + "-05-10T22:00")).status, 200);
  EXPECT_EQ(book(client, late_hour).status, 201);
}

// The last day a booking may use is 9999-12-31; one that ends then is
// stored and answered with its end, in the list and the detail.
TEST_F(Rentals, a_booking_may_run_to_the_last_day_of_9999_and_is_answered_with_its_end) {
  const Answer made = book(client, day_booking(vehicle("PRT 4001"), "9999-12-31"));
  ASSERT_EQ(made.status, 201) << made.body.dump();
  // The day ends at midnight in Khartoum, already 1 January 10000 there, but in UTC that is 22:00
  // on 31 December 9999, so the year still has four digits.
  EXPECT_EQ(made.body["data"]["end_at"], "9999-12-31T22:00:00Z");
  const std::string id = made.body["data"]["id"];
  // Read again with a second request, so the end has to survive storing as well as the first
  // answer.
  EXPECT_EQ(call("GET", "/rentals/" + id, std::nullopt, as(client)).body["data"]["end_at"], "9999-12-31T22:00:00Z");
}

TEST_F(Rentals, of_two_bookings_racing_for_one_period_exactly_one_is_made) {
  const std::string truck = vehicle("KRT 1001");
  // One round may happen to run one request after the other; eight give the two more chances to
  // meet.
  for (int round = 0; round < 8; ++round) {
    // Starts are three days apart and bookings last two, so rounds never overlap and each begins
    // with a free period.
    const std::string start = date_in(100 + round * 3);
    Answer answers[2];
    // Each thread writes its own element of answers, and both only read the stored headers, so no
    // lock is needed.
    const auto send = [&](int i) { answers[i] = book(i == 0 ? client : other_org, day_booking(truck, start, 2)); };
    std::thread other(send, 1);
    send(0);
    // Both answers may be read only after the join.
    other.join();
    // Either side may win, so the statuses are compared without regard to order. Two of 201 would
    // mean a double booking, two of 409 a period lost to both.
    std::multiset<int> statuses = {answers[0].status, answers[1].status};
    EXPECT_EQ(statuses, (std::multiset<int>{201, 409})) << "round " << round;
    const Answer& loser = answers[0].status == 409 ? answers[0] : answers[1];
    EXPECT_EQ(loser.error_code(), "VEHICLE_BUSY");
  }
}

TEST_F(Rentals, unpaid_bookings_are_cancelled_at_their_deadline_unless_a_receipt_waits) {
  const std::string truck = vehicle("PRT 4001");
  // Deadlines a day on, but never after the start: tomorrow's booking is due at its start.
  const std::string unpaid = book(client, day_booking(truck, date_in(20))).body["data"]["id"];
  const std::string waiting = book(client, day_booking(truck, date_in(22))).body["data"]["id"];
  // Another vehicle, with a start less than a full day's deadline away, for the case where the
  // start comes first.
  const std::string soon = book(client, day_booking(vehicle("KRT 1002"), date_in(1))).body["data"]["id"];
  // The receipt is uploaded but not confirmed, so this booking stays unpaid with a decision
  // pending.
  money::seed_receipt(*db(), data_dir(), {charge_of(waiting)});
  {
    auto row = db()->query("SELECT due_at - created_at FROM charges WHERE id = ?", charge_of(unpaid));
    ASSERT_TRUE(row.step());
    // Times are in seconds: the deadline is 86,400 after creation, give or take 5.
    EXPECT_NEAR(static_cast<double>(row.integer(0)), 24 * 3600.0, 5.0);
  }
  {
    auto row = db()->query(
        "SELECT c.due_at = r.start_at FROM charges c JOIN rentals r ON r.id = c.subject_id "
        "WHERE r.id = ?",
        soon);
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.integer(0), 1);
  }

  // Tomorrow's start is up to 24 hours away depending on the hour the test runs,
  // so its cancellation is checked once every deadline has passed.
  ASSERT_EQ(advance(23 * 3600).status, 200);
  EXPECT_EQ(status_of(unpaid), "requested");
  EXPECT_EQ(status_of(waiting), "requested");

  // Now 25 hours on in all, past the deadlines of all three bookings; only the waiting receipt
  // holds one back.
  ASSERT_EQ(advance(2 * 3600).status, 200);
  EXPECT_EQ(status_of(soon), "cancelled");
  EXPECT_EQ(status_of(unpaid), "cancelled");
  EXPECT_EQ(status_of(waiting), "requested");  // staff decide the receipt
  // The cancellation must leave its reason as the last entry of the history and make the charge
  // void, so that it is no longer open.
  const Json shown = act("view", client, unpaid).body["data"];
  EXPECT_EQ(shown["history"].back()["status"], "cancelled");
  EXPECT_EQ(shown["history"].back()["reason"], "unpaid_expired");
  EXPECT_EQ(shown["charge"]["status"], "void");
  auto told = db()->query(
      "SELECT count(*) FROM notifications WHERE user_id = ? AND title_en = 'Booking cancelled: not paid in time'",
      user_id(client));
  ASSERT_TRUE(told.step());
  // Two of the cancelled bookings, unpaid and soon, belong to client, and each must have told
  // them.
  EXPECT_GE(told.integer(0), 2);
}

TEST_F(Rentals, payment_hand_over_and_return_give_the_owner_the_net_and_the_company_nothing) {
  const std::string partners = book(client, {{"vehicle_id", vehicle("PRT 4001")},
                                             {"unit", "day"},
                                             {"start_at", date_in(50)},
                                             {"duration", 3},
                                             {"with_driver", true}})
                                   .body["data"]["id"];
  // A company vehicle goes through the same steps, to show that they create no earning for it.
  const std::string companys = book(client, day_booking(vehicle("KRT 1002"), date_in(50), 2)).body["data"]["id"];
  for (const auto& id : {partners, companys}) {
    pay(id);
    EXPECT_EQ(status_of(id), "confirmed");
    // The owner hands over their own truck, staff the company's. The booked start is 50 days off
    // and the clock stands still, so neither hand-over nor return waits for the booked dates.
    EXPECT_EQ(act("start", id == partners ? owner : admin, id).status, 200);
    EXPECT_EQ(act("complete", admin, id).status, 200);
    EXPECT_EQ(status_of(id), "completed");
  }
  // 3 × (85,000 + 10,000); the rental commission is 15 %.
  const Json record = act("view", admin, partners).body["data"];
  // 3 × 95,000 is 285,000; 15 % of that is 42,750, which leaves 242,250 for the owner.
  EXPECT_EQ(record["total"], 285000);
  EXPECT_EQ(record["commission"], 42750);
  EXPECT_EQ(record["net"], 242250);
  std::vector<std::string> statuses;
  for (const auto& entry : record["history"]) statuses.push_back(entry["status"]);
  EXPECT_EQ(statuses, (std::vector<std::string>{"requested", "confirmed", "active", "completed"}));

  const Json unpaid = call("GET", "/payouts/unpaid/" + user_id(owner), {}, as(admin)).body["data"];
  // The payout list gives the booking's number as text and the booking gives it as a JSON number,
  // so dump() turns the latter into text for the comparison.
  const auto earned = std::find_if(unpaid.begin(), unpaid.end(),
                                   [&](const Json& item) { return item["number"] == record["number"].dump(); });
  ASSERT_NE(earned, unpaid.end()) << unpaid.dump();
  EXPECT_EQ((*earned)["net"], 242250);
  // No earnings row at all, not one with a net of zero; the booking's own net is null to match.
  auto none = db()->query("SELECT count(*) FROM earnings WHERE subject_id = ?", companys);
  ASSERT_TRUE(none.step());
  EXPECT_EQ(none.integer(0), 0);
  EXPECT_EQ(act("view", admin, companys).body["data"]["net"], nullptr);
}

// The most a booking can come to (a year of days at the highest price) makes
// the least difference in the percent show in whole pounds.
TEST_F(Rentals, the_net_shown_at_booking_is_the_net_earned_for_any_percent_the_settings_accept) {
  // Written to the database directly. 365 days come to 36,500,000,000,000 in the stored unit, of
  // which even 0.0000001 % is 36,500, so a percent rounded anywhere on the way would show.
  db()->run("UPDATE vehicle_prices SET price = 100000000000 WHERE unit = 'day' AND vehicle_id = ?",
            vehicle("PRT 4001"));
  const double percents[] = {33.3333335, 0.0000001, 12.5, 99.9999999, 66.66666666666667};
  // Starts move on by 400 days for bookings of 365, so the five don't overlap: the first runs from
  // day 10 to day 375, the second starts on day 410.
  int start = 10;
  for (const double percent : percents) {
    SCOPED_TRACE(percent);
    // Set before booking and left alone until the return, so the booking and its earning are
    // worked out from the same percent.
    ASSERT_EQ(call("PUT", "/settings", Json{{"commission_rental", percent}}, as(admin)).status, 200);
    const Answer made = book(client, day_booking(vehicle("PRT 4001"), date_in(start), 365));
    ASSERT_EQ(made.status, 201) << made.body.dump();
    start += 400;
    const std::string id = made.body["data"]["id"];
    pay(id);
    ASSERT_EQ(act("start", owner, id).status, 200);
    ASSERT_EQ(act("complete", owner, id).status, 200);
    const Json record = act("view", admin, id).body["data"];
    auto earned = db()->query("SELECT net_cents, commission_cents FROM earnings WHERE subject_id = ?", id);
    ASSERT_TRUE(earned.step());
    // The earning is stored in cents; amount_json brings it into the form the API answers with, so
    // the two compare exactly, without a tolerance.
    EXPECT_EQ(record["net"], money::amount_json(earned.integer(0)));
    EXPECT_EQ(record["commission"], money::amount_json(earned.integer(1)));
  }
}

TEST_F(Rentals, cancelling_a_paid_booking_leaves_its_refund_due) {
  const std::string id = booking_in("requested", 9);
  // Confirming the receipt moves the booking on from "requested", so the cancellation below meets
  // one that has been paid for.
  pay(id);
  // Sent directly because act() cancels with an empty body and can't give a reason.
  const Answer cancelled =
      call("POST", "/rentals/" + id + "/cancel", Json{{"reason", "Vehicle broke down"}}, as(admin));
  ASSERT_EQ(cancelled.status, 200) << cancelled.body.dump();
  // An unpaid charge becomes void on cancellation, but a paid one stays paid and is marked for
  // refund, so the money received remains on record.
  EXPECT_EQ(cancelled.body["data"]["charge"]["status"], "paid");
  EXPECT_EQ(cancelled.body["data"]["charge"]["refund_due"], true);
  EXPECT_EQ(cancelled.body["data"]["history"].back()["reason"], "Vehicle broke down");
  auto audit = db()->query("SELECT count(*) FROM audit_log WHERE action = 'rental.cancel' AND subject_id = ?", id);
  ASSERT_TRUE(audit.step());
  EXPECT_EQ(audit.integer(0), 1);
}

TEST_F(Rentals, a_repeated_booking_request_gets_the_same_booking) {
  const Json body = day_booking(vehicle("PRT 4001"), date_in(70), 2);
  const Answer first = book(client, body, "key-1");
  // Without the key this would be a second booking for a period already taken and get
  // VEHICLE_BUSY. With it the first answer comes back, 201 included.
  const Answer again = book(client, body, "key-1");
  ASSERT_EQ(first.status, 201);
  EXPECT_EQ(again.status, 201);
  EXPECT_EQ(again.body["data"]["id"], first.body["data"]["id"]);
  // The answers alone could hide a second row, so the rows are counted too.
  auto rows = db()->query("SELECT count(*) FROM rentals WHERE vehicle_id = ? AND duration = 2 AND status = 'requested'",
                          vehicle("PRT 4001"));
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.integer(0), 1);
  Json other = body;
  // The same key with another body is neither a repeat nor a new booking, and is refused.
  other["duration"] = 3;
  EXPECT_EQ(book(client, other, "key-1").error_code(), "IDEMPOTENCY_KEY_REUSED");
}

TEST_F(Rentals, each_user_sees_what_the_booking_shows_them) {
  const std::string id = book(client, {{"vehicle_id", vehicle("PRT 4001")},
                                       {"unit", "day"},
                                       {"start_at", date_in(60)},
                                       {"duration", 1},
                                       {"notes", "Leave it at the gate"}})
                             .body["data"]["id"];
  const Json staff = act("view", admin, id).body["data"];
  const Json mine = act("view", client, id).body["data"];
  const Json owners = act("view", owner, id).body["data"];
  EXPECT_EQ(staff["owner"]["phone"], "+249912345608");
  EXPECT_EQ(staff["notes"], "Leave it at the gate");
  EXPECT_TRUE(staff.contains("charge"));
  // One day at 85,000 less 15 %, or 12,750, leaves 72,250. Staff and the owner see this net; the
  // client gets null.
  EXPECT_EQ(staff["net"], 72250);
  EXPECT_EQ(mine["net"], nullptr);
  EXPECT_EQ(mine["notes"], "Leave it at the gate");
  EXPECT_EQ(mine["charge"]["can_pay"], true);
  // The client isn't told who owns the truck, and the owner below gets neither the charge nor the
  // client's notes.
  EXPECT_FALSE(mine.contains("owner"));
  EXPECT_EQ(owners["mine"], "owner");
  EXPECT_EQ(owners["net"], 72250);
  EXPECT_EQ(owners["commission"], 12750);
  EXPECT_FALSE(owners.contains("charge"));
  EXPECT_FALSE(owners.contains("notes"));
  EXPECT_FALSE(owners.contains("owner"));
  EXPECT_EQ(owners["organization"]["phone"], "+249912345607");
  EXPECT_EQ(owners["vehicle"]["plate"], "PRT 4001");
  // A company vehicle has no owner, even for staff.
  const std::string company = book(client, day_booking(vehicle("KRT 1002"), date_in(60))).body["data"]["id"];
  EXPECT_FALSE(act("view", admin, company).body["data"].contains("owner"));

  // Lists: each sees its own, the owner its vehicles' with the net; drivers none.
  const auto list = [&](const std::string& who, const std::string& query = "") {
    return call("GET", "/rentals?per_page=100" + query, {}, as(who));
  };
  // where goes into the statement as it stands and must use exactly one parameter, which is given
  // the user's id. The totals are compared with counts and not fixed numbers, so bookings already
  // in the database don't matter.
  const auto count = [&](const std::string& where, const std::string& who) {
    auto row = db()->query("SELECT count(*) FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id WHERE " + where,
                           user_id(who));
    row.step();
    return row.integer(0);
  };
  // Staff see all bookings. The condition is true for each row and is there only to use up the
  // parameter.
  EXPECT_EQ(list(admin).body["meta"]["total"], count("? IS NOT NULL", admin));
  // ?1 stands twice for the one bound id, so a booking counts whether the user is its client or
  // owns the vehicle.
  EXPECT_EQ(list(client).body["meta"]["total"], count("r.organization_id = ?1 OR v.owner_id = ?1", client));
  EXPECT_EQ(list(owner).body["meta"]["total"], count("v.owner_id = ?", owner));
  const Json owners_rows = list(owner).body["data"];
  ASSERT_FALSE(owners_rows.empty());
  for (const auto& row : owners_rows) {
    EXPECT_EQ(row["mine"], "owner");
    EXPECT_FALSE(row["net"].is_null());
  }
  const Json cancelled = list(admin, "&status=cancelled").body["data"];
  ASSERT_FALSE(cancelled.empty());
  for (const auto& row : cancelled) EXPECT_EQ(row["status"], "cancelled");
  const Json newest = list(admin).body["data"];
  // The newest booking comes first, by number.
  EXPECT_GT(newest[0]["number"], newest[1]["number"]);
  EXPECT_EQ(list(admin, "&status=lost").status, 422);
  // Drivers are refused the list itself with 403, while a single booking answers them 404.
  EXPECT_EQ(list(driver).status, 403);
}

TEST_F(Rentals, availability_gives_the_held_periods_ahead_to_those_who_may_book) {
  const std::string truck = vehicle("KRT 1001");
  const std::string kept = book(client, day_booking(truck, date_in(200), 2)).body["data"]["id"];
  // Booked and then cancelled, so that its period must be missing from the answer.
  const std::string dropped = book(client, day_booking(truck, date_in(210), 2)).body["data"]["id"];
  ASSERT_EQ(act("cancel", client, dropped).status, 200);
  const Answer seen = call("GET", "/vehicles/" + truck + "/availability", {}, as(other_org));
  ASSERT_EQ(seen.status, 200);
  const Json kept_row = act("view", admin, kept).body["data"];
  const Json expected = {{"start_at", kept_row["start_at"]}, {"end_at", kept_row["end_at"]}};
  // Whole objects are compared, so a period with a further field would not be found.
  EXPECT_NE(std::find(seen.body["data"].begin(), seen.body["data"].end(), expected), seen.body["data"].end());
  for (const auto& period : seen.body["data"]) {
    // Just start and end: whoever asks learns when the vehicle is taken, not by whom.
    EXPECT_EQ(period.size(), 2u);
    EXPECT_NE(period["start_at"], act("view", admin, dropped).body["data"]["start_at"]);
  }
  // The partner may not book, so the held periods are refused to them too.
  EXPECT_EQ(call("GET", "/vehicles/" + truck + "/availability", {}, as(owner)).status, 403);
  // This vehicle is under review: to an organization it does not exist, while staff can still
  // look.
  EXPECT_EQ(call("GET", "/vehicles/" + vehicle("PRT 4002") + "/availability", {}, as(other_org)).status, 404);
  EXPECT_EQ(call("GET", "/vehicles/" + vehicle("PRT 4002") + "/availability", {}, as(admin)).status, 200);
}

TEST_F(Rentals, staff_keep_notes_that_clients_cannot_reach) {
  const std::string id = booking_in("requested", 12);
  const Answer added = call("POST", "/rentals/" + id + "/notes", Json{{"body", "Called the client"}}, as(admin));
  ASSERT_EQ(added.status, 201) << added.body.dump();
  EXPECT_EQ(added.body["data"]["body"], "Called the client");
  const Answer listed = call("GET", "/rentals/" + id + "/notes", {}, as(admin));
  ASSERT_EQ(listed.body["data"].size(), 1u);
  EXPECT_EQ(listed.body["data"][0]["author"], "آمنة عثمان الطيب");
  // The client is refused even on a booking of their own. Staff get 404 only because the booking
  // below doesn't exist.
  EXPECT_EQ(call("GET", "/rentals/" + id + "/notes", {}, as(client)).status, 403);
  EXPECT_EQ(call("GET", "/rentals/nothing/notes", {}, as(admin)).status, 404);
}

// Without --test-clock the clock cannot be moved: the route is not there.
class RentalsRealClock : public ApiTest {};

TEST_F(RentalsRealClock, the_test_clock_does_not_exist) {
  // The same request as advance() sends, here to a server whose configuration is left as the base
  // fixture makes it.
  const Answer answer = call("POST", "/test/clock", Json{{"advance_seconds", 86'400}});
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.error_code(), "NOT_FOUND");
}

}  // namespace
}  // namespace dv::test

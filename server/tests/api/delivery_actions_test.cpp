// Delivery order actions: one table of every action for every kind of user
// in every status, the `actions` list agreeing with it, and the effects
// that must hold under races and through the money area.
#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "../pictures.hpp"
#include "harness.hpp"

namespace dv::test {
namespace {

using namespace std::string_literals;

// Drives the delivery order endpoints over HTTP as eight signed-in users and compares the answers,
// and the rows left in the database, with what the rules say. The fixture keeps each user's bearer
// headers, creates orders through the API and then forces them into a status with SQL, so a test
// can start anywhere in the life of an order. One table of letters feeds two tests: the first
// performs each action, the second compares the action list the API offers. The remaining tests
// cover what letters can't express: limits, uploads, earnings, payments, races, notifications and
// the audit log.
const std::string jpeg = pictures::jpeg(1600, 1200) + " delivered goods";
// Holds PDF content but is sent under a JPEG name and type, so only a check of the bytes
// themselves can refuse it.
const std::string pdf = "%PDF-1.7\n%%EOF\n"s;

// The position here is the index into each by_status string of the table, so index 4 is `shipped`
// in both. Reordering or adding a status means changing all the rows and the loops that count to
// 7.
const char* const statuses[] = {"pending_payment", "available", "taken",    "processing",
                                "shipped",         "delivered", "cancelled"};

// Fixture for all the tests below. The usual path is order_in() to get an order in a status, act()
// or move() to work on it as some user, then status_of() or a query to see what was left behind.
class DeliveryActions : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // Signing in once here also lets a test change an account afterwards, such as suspending a
    // driver, without needing a new sign-in for it.
    for (const char* email :
         {"admin@dunvelo.test", "employee@dunvelo.test", "org@dunvelo.test", "company@dunvelo.test",
          "driver@dunvelo.test", "driver.car2@dunvelo.test", "driver.moto1@dunvelo.test", "supplier@dunvelo.test"})
      who_[email] = bearer(sign_in(email));
    // The table's drivers collect many orders; the limit has its own test.
    db()->run("UPDATE settings SET value = '1000' WHERE key = 'driver_max_active'");
  }

  // Throws std::out_of_range for an email that SetUp did not sign in, so a misspelt user stops the
  // test instead of sending a request without credentials. The reference stays valid because the
  // map isn't changed after SetUp.
  const httplib::Headers& as(const std::string& email) { return who_.at(email); }

  // Gives an empty string when no user has the email.
  std::string user_id(const std::string& email) {
    auto row = db()->query("SELECT id FROM users WHERE email = ?", email);
    return row.step() ? row.text(0) : std::string();
  }

  // A car order of org@ placed through the API, then put in `status` with
  // driver@ as its driver from `taken` on.
  std::string order_in(const std::string& status, const std::string& category = "car") {
    // The order is placed through the API rather than inserted, so it gets its fee, charge and
    // first history entry the way a real one does.
    const Answer made = call("POST", "/delivery-orders",
                             Json{{"pickup", {{"lat", 15.6031}, {"lng", 32.5262}}},
                                  {"dropoff", {{"lat", 15.6445}, {"lng", 32.4777}, {"address", "Omdurman"}}},
                                  {"weight_kg", 12.5},
                                  {"category", category},
                                  {"recipient_name", "Test recipient"},
                                  {"recipient_phone", "0912000999"}},
                             as("org@dunvelo.test"));
    // A fatal ASSERT can't be used in a function that returns a value, so a refused order is
    // recorded here with its body before the id is read from it.
    EXPECT_EQ(made.status, 201) << made.body.dump();
    const std::string id = made.body["data"]["id"];
    // A cancelled order gets a driver too, although it could have been cancelled before anyone
    // took it. That is why driver@ can see it, and why the table has F and S rather than N in that
    // column for driver@.
    const bool has_driver = status != "pending_payment" && status != "available";
    // Writing the row directly skips the API's transitions, so no history, notification or audit
    // entry arises for the forced status. Tests that count such entries rely on this: an order
    // forced into `taken` has no `taken` in its history.
    db()->run("UPDATE delivery_orders SET status = ?, driver_id = ? WHERE id = ?", status,
              has_driver ? std::optional<std::string>(user_id("driver@dunvelo.test")) : std::nullopt, id);
    return id;
  }

  // Posts a form with file parts, which status moves and receipt uploads need. Unlike the paths
  // given by callers, the address needs the /api/v1 prefix, which is added here. With no answer at
  // all it records a failure and returns an empty Answer, so the caller's own checks still run.
  Answer multipart(const httplib::Headers& who, const std::string& path, const httplib::MultipartFormDataItems& items) {
    httplib::Client client("127.0.0.1", port());
    client.set_read_timeout(30);
    auto result = client.Post(std::string("/api/v1") + path, who, items);
    if (!result) {
      ADD_FAILURE() << path << ": no answer";
      return {};
    }
    // Parsing without exceptions turns an empty or non-JSON body into a discarded value. The next
    // line makes that null, so later comparisons and dumps work on an ordinary JSON value.
    Answer answer{result->status, Json::parse(result->body, nullptr, false), result->headers};
    if (answer.body.is_discarded()) answer.body = nullptr;
    return answer;
  }

  // Asks for a status change as a form. Without `proof` the file part is left out entirely, which
  // is how the test for a missing photo works; with it, the part claims to be a JPEG whatever
  // bytes it holds.
  Answer move(const httplib::Headers& who, const std::string& id, const std::string& to,
              const std::optional<std::string>& proof = std::nullopt) {
    httplib::MultipartFormDataItems items{{"to", to, "", ""}};
    if (proof) items.push_back({"proof", *proof, "photo.jpg", "image/jpeg"});
    return multipart(who, "/delivery-orders/" + id + "/status", items);
  }

  // Runs one action as the table names it.
  Answer act(const std::string& action, const httplib::Headers& who, const std::string& id, const std::string& status) {
    const std::string path = "/delivery-orders/" + id;
    if (action == "take") return call("POST", path + "/take", Json::object(), who);
    if (action == "assign")
      return call("POST", path + "/assign", Json{{"driver_id", user_id("driver.car2@dunvelo.test")}}, who);
    // From `processing` the next step is `shipped`; from any other status this asks for
    // `processing`. In `taken` that is the right next step, while in `shipped` it would be a step
    // back, which the table expects to be refused with S.
    if (action == "advance") return move(who, id, status == "processing" ? "shipped" : "processing");
    if (action == "deliver") return move(who, id, "delivered", jpeg);
    if (action == "report") return call("POST", path + "/report", Json{{"text", "Gate closed"}}, who);
    if (action == "release") return call("POST", path + "/release", Json{{"reason", "Driver ill"}}, who);
    if (action == "cancel") return call("POST", path + "/cancel", Json::object(), who);
    // Anything not matched above is sent as a delete, so a misspelt action name in the table would
    // delete the order instead of failing as unknown.
    return call("DELETE", path, std::nullopt, who);
  }

  std::string status_of(const std::string& id) {
    auto row = db()->query("SELECT status FROM delivery_orders WHERE id = ?", id);
    return row.step() ? row.text(0) : std::string();
  }

 private:
  std::map<std::string, httplib::Headers> who_;
};

// Per user and action, one letter per status in list order (pending_payment,
// available, taken, processing, shipped, delivered, cancelled):
// y allowed, F 403 FORBIDDEN, S 409 ORDER_STATE, N 404 NOT_FOUND.
// driver@ drives the orders from `taken` on; driver.car2@ is another car
// driver; driver.moto1@ drives motorbikes; company@ is another client.
const ActionRow table[] = {
    {"admin@dunvelo.test", "take", "FFFFFFF"},
    {"admin@dunvelo.test", "assign", "SySSSSS"},
    {"admin@dunvelo.test", "advance", "SSyySSS"},
    {"admin@dunvelo.test", "deliver", "SSSSySS"},
    {"admin@dunvelo.test", "report", "FFFFFFF"},
    {"admin@dunvelo.test", "release", "SSyySSS"},
    {"admin@dunvelo.test", "cancel", "yyyyySS"},
    {"admin@dunvelo.test", "delete", "SSSSSSy"},
    {"employee@dunvelo.test", "take", "FFFFFFF"},
    {"employee@dunvelo.test", "assign", "SySSSSS"},
    {"employee@dunvelo.test", "advance", "SSyySSS"},
    {"employee@dunvelo.test", "deliver", "SSSSySS"},
    {"employee@dunvelo.test", "report", "FFFFFFF"},
    {"employee@dunvelo.test", "release", "SSyySSS"},
    {"employee@dunvelo.test", "cancel", "yyyyySS"},
    {"employee@dunvelo.test", "delete", "SSSSSSy"},
    {"org@dunvelo.test", "take", "FFFFFFF"},
    {"org@dunvelo.test", "assign", "FFFFFFF"},
    {"org@dunvelo.test", "advance", "FFFFFFF"},
    {"org@dunvelo.test", "deliver", "FFFFFFF"},
    {"org@dunvelo.test", "report", "FFFFFFF"},
    {"org@dunvelo.test", "release", "FFFFFFF"},
    {"org@dunvelo.test", "cancel", "yyySSSS"},
    {"org@dunvelo.test", "delete", "FFFFFFF"},
    {"company@dunvelo.test", "take", "NNNNNNN"},
    {"company@dunvelo.test", "assign", "NNNNNNN"},
    {"company@dunvelo.test", "advance", "NNNNNNN"},
    {"company@dunvelo.test", "deliver", "NNNNNNN"},
    {"company@dunvelo.test", "report", "NNNNNNN"},
    {"company@dunvelo.test", "release", "NNNNNNN"},
    {"company@dunvelo.test", "cancel", "NNNNNNN"},
    {"company@dunvelo.test", "delete", "NNNNNNN"},
    {"driver@dunvelo.test", "take", "NyFFFFF"},
    {"driver@dunvelo.test", "assign", "NFFFFFF"},
    {"driver@dunvelo.test", "advance", "NFyySSS"},
    {"driver@dunvelo.test", "deliver", "NFSSySS"},
    {"driver@dunvelo.test", "report", "NFyyySS"},
    {"driver@dunvelo.test", "release", "NFFFFFF"},
    {"driver@dunvelo.test", "cancel", "NFFFFFF"},
    {"driver@dunvelo.test", "delete", "NFFFFFF"},
    {"driver.car2@dunvelo.test", "take", "NyNNNNN"},
    {"driver.car2@dunvelo.test", "assign", "NFNNNNN"},
    {"driver.car2@dunvelo.test", "advance", "NFNNNNN"},
    {"driver.car2@dunvelo.test", "deliver", "NFNNNNN"},
    {"driver.car2@dunvelo.test", "report", "NFNNNNN"},
    {"driver.car2@dunvelo.test", "release", "NFNNNNN"},
    {"driver.car2@dunvelo.test", "cancel", "NFNNNNN"},
    {"driver.car2@dunvelo.test", "delete", "NFNNNNN"},
    {"driver.moto1@dunvelo.test", "take", "NNNNNNN"},
    {"driver.moto1@dunvelo.test", "assign", "NNNNNNN"},
    {"driver.moto1@dunvelo.test", "advance", "NNNNNNN"},
    {"driver.moto1@dunvelo.test", "deliver", "NNNNNNN"},
    {"driver.moto1@dunvelo.test", "report", "NNNNNNN"},
    {"driver.moto1@dunvelo.test", "release", "NNNNNNN"},
    {"driver.moto1@dunvelo.test", "cancel", "NNNNNNN"},
    {"driver.moto1@dunvelo.test", "delete", "NNNNNNN"},
    {"supplier@dunvelo.test", "take", "NNNNNNN"},
    {"supplier@dunvelo.test", "cancel", "NNNNNNN"},
};

// Walks all rows and columns of the table. N covers orders the user may not see and wins over F:
// company@ gets 404 for assign on an order of org@, while org@ gets 403 for the same action. For
// instance "yyySSSS" for org@ and cancel means allowed up to `taken` and a 409 from `processing`
// on.
TEST_F(DeliveryActions, EveryActionOfEveryUserInEveryStatusAnswersAsTheTableSays) {
  // Refusals change nothing, so one order per status serves them all.
  std::map<std::string, std::string> shared;
  for (const char* status : statuses) shared[status] = order_in(status);

  for (const ActionRow& row : table) {
    for (int i = 0; i < 7; ++i) {
      const std::string status = statuses[i];
      const char letter = row.by_status[i];
      // An allowed action changes or removes its order, so each y needs a fresh one. The table has
      // 35 of them, which with the 7 shared orders makes 42, many left active with driver@; hence
      // the raised limit in SetUp.
      const std::string id = letter == 'y' ? order_in(status) : shared[status];
      const Answer answer = act(row.action, as(row.who), id, status);
      const std::string where = std::string(row.who) + " " + row.action + " in " + status;
      // Delete answers 204 without a body, the other allowed actions 200. The `s` suffix makes
      // this a comparison of text rather than of pointers.
      expect_as_table_says(answer, letter, "ORDER_STATE", where, row.action == "delete"s ? 204 : 200);
      if (letter != 'y') {
        // This also protects the later rows: a shared order that had slipped into another status
        // would make their answers wrong for a reason far from the cause.
        EXPECT_EQ(status_of(id), status) << where << ": a refusal changed the order";
      }
    }
  }
}

// Reads the table the other way round: instead of trying actions, it collects the y rows of one
// user in one column and expects the detail to list exactly those. Nothing here changes the order,
// so one per status is enough.
TEST_F(DeliveryActions, TheDetailOffersExactlyTheActionsTheTableAllows) {
  for (int i = 0; i < 7; ++i) {
    const std::string status = statuses[i];
    const std::string id = order_in(status);
    std::set<std::string> visible_to;
    // A user sees the order if at least one of their rows has something other than N in this
    // column. For `pending_payment` that leaves admin@, employee@ and org@; for `available` the
    // two car drivers join them.
    for (const ActionRow& row : table)
      if (row.by_status[i] != 'N') visible_to.insert(row.who);
    for (const ActionRow& row : table) {
      const Answer detail = call("GET", "/delivery-orders/" + id, std::nullopt, as(row.who));
      const std::string where = std::string(row.who) + " in " + status;
      if (!visible_to.contains(row.who)) {
        EXPECT_EQ(detail.status, 404) << where;
        continue;
      }
      ASSERT_EQ(detail.status, 200) << where << ": " << detail.body.dump();
      EXPECT_EQ(offered_actions(detail), allowed_actions(table, row.who, i)) << where;
    }
  }
}

// Reaching the limit must show in three places: the offered actions, taking, and being assigned by
// staff.
TEST_F(DeliveryActions, ADriverAtTheActiveLimitMayNotTakeNorBeAssigned) {
  db()->run("UPDATE settings SET value = '1' WHERE key = 'driver_max_active'");
  // Finishes whatever deliveries the two drivers already have, so that the counts start from zero.
  // Then the one order below brings driver@ to the limit of 1, while driver.car2@ stays under it.
  db()->run("UPDATE delivery_orders SET status = 'delivered' WHERE driver_id IN (?, ?)", user_id("driver@dunvelo.test"),
            user_id("driver.car2@dunvelo.test"));
  order_in("processing");  // driver@'s one active delivery
  const std::string open = order_in("available");

  const Answer detail = call("GET", "/delivery-orders/" + open, std::nullopt, as("driver@dunvelo.test"));
  // The order is still visible to the busy driver; only the action list is empty.
  EXPECT_EQ(detail.body["data"]["actions"], Json::array());
  const Answer take = act("take", as("driver@dunvelo.test"), open, "available");
  EXPECT_EQ(take.status, 409);
  EXPECT_EQ(take.error_code(), "DRIVER_BUSY");
  const Answer assign = call("POST", "/delivery-orders/" + open + "/assign",
                             Json{{"driver_id", user_id("driver@dunvelo.test")}}, as("admin@dunvelo.test"));
  EXPECT_EQ(assign.status, 409);
  EXPECT_EQ(assign.error_code(), "DRIVER_BUSY");
  EXPECT_EQ(status_of(open), "available");
  // Another car driver is free.
  EXPECT_EQ(act("take", as("driver.car2@dunvelo.test"), open, "available").status, 200);
}

TEST_F(DeliveryActions, AssignNeedsAnActiveDriverOfTheOrdersCategory) {
  const std::string id = order_in("available");
  db()->run("UPDATE users SET status = 'suspended' WHERE email = 'driver.car2@dunvelo.test'");
  // Each of the three fails for a different reason: wrong vehicle category, suspended account, not
  // a driver at all. The answer is the same field error for all of them.
  for (const char* email : {"driver.moto1@dunvelo.test", "driver.car2@dunvelo.test", "org@dunvelo.test"}) {
    const Answer answer = call("POST", "/delivery-orders/" + id + "/assign", Json{{"driver_id", user_id(email)}},
                               as("employee@dunvelo.test"));
    EXPECT_EQ(answer.status, 422) << email;
    EXPECT_EQ(answer.body["error"]["fields"], (Json{{"driver_id", "no_driver"}})) << email;
  }
  EXPECT_EQ(status_of(id), "available");
}

TEST_F(DeliveryActions, StatusMovesOnlyToTheNextStatusAndDeliveryNeedsAPhoto) {
  const std::string id = order_in("taken");
  const auto& driver = as("driver@dunvelo.test");
  // The order is in `taken`, so both targets skip a step. The second request carries a good photo,
  // which shows that the refusal comes from the status and not from the file.
  EXPECT_EQ(move(driver, id, "shipped").error_code(), "ORDER_STATE");
  EXPECT_EQ(move(driver, id, "delivered", jpeg).error_code(), "ORDER_STATE");
  // A status name that doesn't exist is an input error on the `to` field, not a wrong state of the
  // order.
  EXPECT_EQ(move(driver, id, "lost").body["error"]["fields"], (Json{{"to", "invalid_value"}}));
  ASSERT_EQ(move(driver, id, "processing").status, 200);
  ASSERT_EQ(move(driver, id, "shipped").status, 200);

  const Answer no_photo = move(driver, id, "delivered");
  EXPECT_EQ(no_photo.status, 422);
  EXPECT_EQ(no_photo.body["error"]["fields"], (Json{{"proof", "required"}}));
  EXPECT_EQ(move(driver, id, "delivered", pdf).body["error"]["fields"], (Json{{"proof", "file_type"}}));
  // One byte over 8 MiB, that is 8,388,609 bytes. The content is no image either, so the answer
  // also shows that size is reported ahead of file type.
  EXPECT_EQ(move(driver, id, "delivered", std::string(8 * 1024 * 1024 + 1, 'x')).body["error"]["fields"],
            (Json{{"proof", "file_too_large"}}));
  // A real JPEG of 256 million pixels, refused for its dimensions rather than its type or its size
  // in bytes.
  EXPECT_EQ(move(driver, id, "delivered", pictures::jpeg(16000, 16000)).body["error"]["fields"],
            (Json{{"proof", "image_too_large"}}));
  // None of the four refused deliveries may have moved the order, otherwise the good one below
  // would not start from `shipped`.
  EXPECT_EQ(status_of(id), "shipped");

  const Answer delivered = move(driver, id, "delivered", jpeg);
  ASSERT_EQ(delivered.status, 200) << delivered.body.dump();
  const Json record = delivered.body["data"];
  EXPECT_EQ(record["status"], "delivered");
  std::vector<std::string> entered;
  for (const auto& entry : record["history"]) entered.push_back(entry["status"]);
  EXPECT_EQ(entered, (std::vector<std::string>{"pending_payment", "processing", "shipped", "delivered"}))
      << "the test put the order in `taken` by hand";

  // The photo is the client's to see, not another client's.
  const std::string proof = record["proof_file_id"];
  EXPECT_EQ(call("GET", "/files/" + proof, std::nullopt, as("org@dunvelo.test")).status, 200);
  EXPECT_EQ(call("GET", "/files/" + proof, std::nullopt, as("company@dunvelo.test")).status, 404);
  EXPECT_EQ(call("GET", "/files/" + proof, std::nullopt, as("employee@dunvelo.test")).status, 200);
}

// Follows the fee into the earnings row and then into the two views of the order. The earning
// belongs to the order's driver even though a staff member makes the move.
TEST_F(DeliveryActions, DeliveryEarnsTheDriverTheFeeLessTheCommission) {
  db()->run("UPDATE settings SET value = '12.5' WHERE key = 'commission_delivery'");
  const std::string id = order_in("shipped");
  std::int64_t fee = 0;
  {
    auto row = db()->query("SELECT fee FROM delivery_orders WHERE id = ?", id);
    row.step();
    fee = row.integer(0);
  }
  ASSERT_EQ(move(as("admin@dunvelo.test"), id, "delivered", jpeg).status, 200) << "staff deliver for the driver";

  auto earning =
      db()->query("SELECT payee_id, gross_cents, net_cents, currency FROM earnings WHERE subject_id = ?", id);
  ASSERT_TRUE(earning.step());
  EXPECT_EQ(earning.text(0), user_id("driver@dunvelo.test"));
  EXPECT_EQ(earning.integer(1), fee);
  // The commission is rounded to a whole cent first and then subtracted, so the two parts always
  // add up to the fee. With a fee of 150000 cents it is 18750 and the net 131250; with 1500 it
  // would be 187.5, rounded to 188, leaving 1312.
  const std::int64_t net = fee - std::llround(fee * 0.125);
  EXPECT_EQ(earning.integer(2), net);
  EXPECT_EQ(earning.text(3), "SDG");
  EXPECT_FALSE(earning.step()) << "one earning per delivery";

  // The driver sees what was earned; the client sees the fee.
  const Json for_driver = call("GET", "/delivery-orders/" + id, std::nullopt, as("driver@dunvelo.test")).body["data"];
  EXPECT_FALSE(for_driver.contains("fee"));
  EXPECT_FALSE(for_driver.contains("charge"));
  // The database holds whole cents, while the API gives amounts in the main unit, hence the
  // division by 100.
  EXPECT_DOUBLE_EQ(for_driver["earns"].get<double>(), net / 100.0);
  const Json for_client = call("GET", "/delivery-orders/" + id, std::nullopt, as("org@dunvelo.test")).body["data"];
  EXPECT_DOUBLE_EQ(for_client["fee"].get<double>(), fee / 100.0);
  EXPECT_FALSE(for_client.contains("earns"));
}

// Takes one order through the money area: the client uploads a receipt, an employee confirms the
// payment, and the order becomes available by itself. Cancelling it after that must mark the
// payment as due for refund.
TEST_F(DeliveryActions, ConfirmedPaymentMakesTheOrderAvailableAndCancellingThenOwesARefund) {
  const std::string id = order_in("pending_payment");
  const Json before = call("GET", "/delivery-orders/" + id, std::nullopt, as("org@dunvelo.test")).body["data"];
  ASSERT_TRUE(before.contains("charge")) << before.dump();
  EXPECT_EQ(before["charge"]["status"], "unpaid");
  EXPECT_EQ(before["charge"]["can_pay"], true);
  EXPECT_EQ(before["charge"]["amount"], before["fee"]);

  const std::string charge_id = before["charge"]["id"];
  const Answer upload = multipart(as("org@dunvelo.test"), "/charges/" + charge_id + "/payments",
                                  {{"receipt", jpeg, "receipt.jpg", "image/jpeg"}});
  ASSERT_EQ(upload.status, 201) << upload.body.dump();
  const Json waiting = call("GET", "/payments?status=uploaded", std::nullopt, as("employee@dunvelo.test")).body;
  std::string payment_id;
  // The upload's answer isn't used to find the payment; the staff list is searched by the order's
  // id, which also proves that the payment is listed as waiting and linked to its order. Other
  // payments may be in the list.
  for (const auto& payment : waiting["data"])
    if (payment["subject"]["id"] == id) payment_id = payment["id"];
  ASSERT_FALSE(payment_id.empty()) << waiting.dump();
  ASSERT_EQ(call("POST", "/payments/" + payment_id + "/confirm", Json::object(), as("employee@dunvelo.test")).status,
            200);

  const Json paid = call("GET", "/delivery-orders/" + id, std::nullopt, as("org@dunvelo.test")).body["data"];
  EXPECT_EQ(paid["status"], "available");
  EXPECT_EQ(paid["history"].back()["status"], "available");
  EXPECT_EQ(paid["charge"]["status"], "paid");

  ASSERT_EQ(call("POST", "/delivery-orders/" + id + "/cancel", Json{{"reason", "Client changed plans"}},
                 as("admin@dunvelo.test"))
                .status,
            200);
  const Json confirmed = call("GET", "/payments?status=confirmed", std::nullopt, as("employee@dunvelo.test")).body;
  // Without this flag the loop would pass silently if the payment were missing from the confirmed
  // list.
  bool found = false;
  for (const auto& payment : confirmed["data"]) {
    if (payment["id"] != payment_id) continue;
    found = true;
    EXPECT_EQ(payment["refund_due"], true);
  }
  EXPECT_TRUE(found) << confirmed.dump();
  const Json cancelled = call("GET", "/delivery-orders/" + id, std::nullopt, as("org@dunvelo.test")).body["data"];
  // The time can't be known beforehand, so it is copied from the actual entry. The comparison
  // still fails on an extra or missing key or a wrong status or reason.
  EXPECT_EQ(
      cancelled["history"].back(),
      (Json{{"at", cancelled["history"].back()["at"]}, {"status", "cancelled"}, {"reason", "Client changed plans"}}));
}

// The counterpart of the refund case: nothing was paid, so the charge is voided and can no longer
// be paid.
TEST_F(DeliveryActions, CancellingBeforePaymentVoidsTheCharge) {
  const std::string id = order_in("pending_payment");
  ASSERT_EQ(call("POST", "/delivery-orders/" + id + "/cancel", Json::object(), as("org@dunvelo.test")).status, 200);
  const Json record = call("GET", "/delivery-orders/" + id, std::nullopt, as("org@dunvelo.test")).body["data"];
  EXPECT_EQ(record["charge"]["status"], "void");
  EXPECT_EQ(record["charge"]["can_pay"], false);
}

// Even rounds race two assigns, odd rounds two takes, three of each. Every round uses a new order,
// and repeating gives the two requests more chances to overlap.
TEST_F(DeliveryActions, OfTwoRacingAssignsOrTakesExactlyOneWins) {
  const std::string employee_driver = user_id("driver.car2@dunvelo.test");
  for (int round = 0; round < 6; ++round) {
    const std::string id = order_in("available");
    Answer answers[2];
    const auto race = [&](int i) {
      if (round % 2 == 0) {
        // Two staff members assign two different drivers.
        const std::string driver = i == 0 ? employee_driver : user_id("driver@dunvelo.test");
        answers[i] = call("POST", "/delivery-orders/" + id + "/assign", Json{{"driver_id", driver}},
                          as(i == 0 ? "admin@dunvelo.test" : "employee@dunvelo.test"));
      } else {
        // Two drivers take the same order.
        answers[i] = act("take", as(i == 0 ? "driver@dunvelo.test" : "driver.car2@dunvelo.test"), id, "available");
      }
    };
    // One request runs on the new thread and the other on this one. Each writes only its own slot
    // of `answers`, and the slots are read after the join.
    std::thread other(race, 1);
    race(0);
    other.join();
    // A driver who lost the race no longer sees the order at all.
    const int lost = round % 2 == 0 ? 409 : 404;
    // Either side may win, so the two codes are compared without regard to order.
    std::multiset<int> got = {answers[0].status, answers[1].status};
    EXPECT_EQ(got, (std::multiset<int>{200, lost})) << "round " << round;
    // Two successful updates could hide behind one final status, but not here: order_in() writes
    // no history, so the single `taken` entry must come from the winner.
    auto history = db()->query("SELECT count(*) FROM delivery_history WHERE order_id = ? AND status = 'taken'", id);
    history.step();
    EXPECT_EQ(history.integer(0), 1) << "round " << round;
  }
}

TEST_F(DeliveryActions, ReleaseReturnsTheOrderToTheDriversAndClearsTheReport) {
  const std::string id = order_in("processing");
  ASSERT_EQ(act("report", as("driver@dunvelo.test"), id, "processing").status, 200);
  const Json reported = call("GET", "/delivery-orders/" + id, std::nullopt, as("admin@dunvelo.test")).body["data"];
  EXPECT_EQ(reported["driver_report"], "Gate closed");
  const Json for_client = call("GET", "/delivery-orders/" + id, std::nullopt, as("org@dunvelo.test")).body["data"];
  EXPECT_FALSE(for_client.contains("driver_report")) << "reports are for staff";

  const Answer released = act("release", as("admin@dunvelo.test"), id, "processing");
  ASSERT_EQ(released.status, 200);
  const Json record = released.body["data"];
  EXPECT_EQ(record["status"], "available");
  EXPECT_FALSE(record.contains("driver"));
  // The report key stays in the staff view with a null value, whereas the driver key disappears.
  EXPECT_TRUE(record["driver_report"].is_null());
  EXPECT_EQ(record["history"].back()["reason"], "Driver ill");
  // The released driver no longer sees it... as theirs: it is open to car drivers again.
  const Json again = call("GET", "/delivery-orders/" + id, std::nullopt, as("driver@dunvelo.test")).body["data"];
  EXPECT_EQ(again["actions"], Json::array({"take"}));
}

// Runs one order through assign, a driver's move, cancel and delete, counting what each step
// leaves for the client. The counts are relative to `before`, since the client may already have
// notifications.
TEST_F(DeliveryActions, StaffActionsAreAuditedAndTheClientIsToldInBothLanguages) {
  const std::string id = order_in("available");
  const std::string org_id = user_id("org@dunvelo.test");
  auto count_notes = [&] {
    auto row = db()->query("SELECT count(*) FROM notifications WHERE user_id = ?", org_id);
    row.step();
    return row.integer(0);
  };
  const auto before = count_notes();
  ASSERT_EQ(act("assign", as("employee@dunvelo.test"), id, "available").status, 200);
  EXPECT_EQ(count_notes(), before + 1);
  {
    // The newest row is the one the assign has just produced, because the count rose by exactly
    // one.
    auto note = db()->query(
        "SELECT title_ar, title_en, body_en, link FROM notifications WHERE user_id = ? ORDER BY id DESC LIMIT 1",
        org_id);
    ASSERT_TRUE(note.step());
    EXPECT_FALSE(note.text(0).empty());
    EXPECT_FALSE(note.text(1).empty());
    EXPECT_NE(note.text(2).find("#"), std::string::npos) << note.text(2);
    EXPECT_EQ(note.text(3), "/orders/" + id);
  }
  {
    auto driver_note = db()->query("SELECT count(*) FROM notifications WHERE user_id = ? AND link = ?",
                                   user_id("driver.car2@dunvelo.test"), "/orders/" + id);
    driver_note.step();
    EXPECT_EQ(driver_note.integer(0), 1) << "the assigned driver is told too";
  }
  // The driver's own moves tell the client, not the driver.
  ASSERT_EQ(move(as("driver.car2@dunvelo.test"), id, "processing").status, 200);
  EXPECT_EQ(count_notes(), before + 2);

  ASSERT_EQ(act("cancel", as("admin@dunvelo.test"), id, "processing").status, 200);
  ASSERT_EQ(act("delete", as("admin@dunvelo.test"), id, "cancelled").status, 204);
  std::vector<std::string> audited;
  // The driver's move to `processing` is absent from the expected list, as only the staff actions
  // are audited here. The entries are found by the order's id and outlive the order itself, which
  // is deleted by now.
  auto rows = db()->query("SELECT action FROM audit_log WHERE subject_id = ? ORDER BY id", id);
  while (rows.step()) audited.push_back(rows.text(0));
  EXPECT_EQ(audited, (std::vector<std::string>{"order.assign", "order.cancel", "order.delete"}));
  EXPECT_EQ(call("GET", "/delivery-orders/" + id, std::nullopt, as("admin@dunvelo.test")).status, 404);
}

TEST_F(DeliveryActions, staff_moves_are_audited_with_every_field_they_change) {
  struct Case {
    const char* action;
    const char* status;  // the order's before the action
    // The entry's changes, from the order as the action left it.
    std::function<Json(const std::string& id)> audited;
  };
  const auto column = [&](const std::string& id, const std::string& name) {
    // json_quote turns the column into JSON text, so NULL parses to null and a string to a string.
    // The column name is joined into the statement because SQL parameters can stand for values
    // only.
    auto row = db()->query("SELECT json_quote(" + name + ") FROM delivery_orders WHERE id = ?", id);
    row.step();
    return Json::parse(row.text(0));
  };
  const std::string driver = user_id("driver@dunvelo.test");
  const Case cases[] = {
      {"assign", "available",
       [&](const std::string&) {
         // Changed fields are pairs of old and new value; a reason, where there is one, is a bare
         // value.
         return Json{{"status", {"available", "taken"}}, {"driver_id", {nullptr, user_id("driver.car2@dunvelo.test")}}};
       }},
      {"release", "processing",
       [&](const std::string&) {
         return Json{{"status", {"processing", "available"}},
                     {"driver_id", {driver, nullptr}},
                     {"driver_report", {"Gate closed", nullptr}},
                     {"reason", "Driver ill"}};
       }},
      {"deliver", "shipped",
       [&](const std::string& id) {
         return Json{{"status", {"shipped", "delivered"}},
                     {"proof_file_id", {nullptr, column(id, "proof_file_id")}},
                     {"driver_net", {nullptr, 1320}}};  // SDG: 1,500 less the 12 % commission
       }},
      {"cancel", "taken",
       [&](const std::string&) {
         // The driver and the report don't appear, so cancelling is expected to leave both in
         // place. The reason is null because act() cancels with an empty body.
         return Json{{"status", {"taken", "cancelled"}}, {"reason", nullptr}};
       }},
  };
  for (const Case& c : cases) {
    const std::string id = order_in(c.status);
    // Sets a known fee for the net amount above, and a report only where there is a driver. So
    // release has a report to clear, while the assign case starts without one and lists no change
    // to it.
    db()->run(
        "UPDATE delivery_orders SET fee = 150000, driver_report = IIF(driver_id IS NULL, NULL, 'Gate closed') "
        "WHERE id = ?",
        id);
    const Answer answer = act(c.action, as("employee@dunvelo.test"), id, c.status);
    ASSERT_EQ(answer.status, 200) << c.action << ": " << answer.body.dump();
    EXPECT_EQ(last_audit(id)["changes"], c.audited(id)) << c.action;
  }
}

}  // namespace
}  // namespace dv::test

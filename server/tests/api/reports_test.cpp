// Staff reports over Khartoum days, their CSV export and its audit entry,
// and the audit log's listing.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "auth/users.hpp"
#include "db/ids.hpp"
#include "harness.hpp"
#include "money/charges.hpp"
#include "reports/tables.hpp"
#include "spreadsheet.hpp"

namespace dv::test {
namespace {

// Khartoum is UTC+2: 2021-04-01 starts at 2021-03-31 22:00 UTC.
constexpr std::int64_t april_1 = 1617228000;  // 2021-03-31T22:00:00Z
// The first second after April in Khartoum, so the month is april_1 up to but not including may_1:
// 2,592,000 seconds, or thirty days of 86,400. The tests use may_1 - 1 for the last second that
// counts and may_1 for the first that doesn't.
constexpr std::int64_t may_1 = 1619820000;    // 2021-04-30T22:00:00Z
// Both dates are included: to=2021-04-30 covers that whole Khartoum day, up to may_1 - 1. It is
// the default range of rows() and csv().
const std::string april = "from=2021-04-01&to=2021-04-30";

// Fixture for the report and audit log tests. Its helpers put records straight into the database
// at chosen seconds, since the tests turn on exact day edges, then read the result back over HTTP
// as a signed-in user.
class Reports : public ApiTest {
 protected:
  // Calls sign_in on each use, so the user must exist in the demo data. The language matters for
  // the CSV labels; the JSON reports are read with the default.
  httplib::Headers as(const std::string& email, const std::string& lang = "en") {
    auto headers = bearer(sign_in(email));
    headers.emplace("Accept-Language", lang);
    return headers;
  }

  // Gives an empty string when no user has the email.
  std::string user_id(const std::string& email) {
    auto row = db()->query("SELECT id FROM users WHERE email = ?", email);
    return row.step() ? row.text(0) : std::string();
  }

  // A payee of our own, so its rows are told apart from the demo's.
  std::string payee(const std::string& name, const std::string& phone) {
    // The email is built from a new id, so a test can create several payees without two sharing an
    // address. The phone comes from the caller, and the CSV test looks its payees up by it.
    return auth::create_user(*db(), {.name = name,
                                     .email = db::new_id() + "@payee.test",
                                     .phone = phone,
                                     .role = "driver",
                                     .organization_type = std::nullopt,
                                     .status = "active",
                                     .email_verified = true,
                                     .password = {},
                                     .password_hash = "unused"});
  }

  // Adds an earning at a fixed commission of 10 percent and returns its id. 100'000 gross cents
  // thus leave 90'000 net, the "900.00" of the owed report. A new subject id each time keeps the
  // earnings of one payee apart.
  std::int64_t earning(const std::string& payee_id, std::int64_t gross_cents, const std::string& currency,
                       std::int64_t at, std::string_view source = money::delivery) {
    const auto id = money::add_earning(*db(), {payee_id, source, db::new_id(), "9001", gross_cents, 10, currency});
    // The time is set afterwards because add_earning is given none, and the commission report
    // picks earnings by it.
    db()->run("UPDATE earnings SET at = ? WHERE id = ?", at, id);
    return id;
  }

  // A charge paid by a receipt the staff confirmed at `decided_at`.
  std::string paid_charge(std::string_view kind, std::int64_t cents, const std::string& currency,
                          std::int64_t decided_at) {
    // Returns what seed_receipt gives, the payment's id and not the charge's; refund() needs that
    // one. Revenue counts by the time of the decision: with decided_at = april_1 the upload falls
    // an hour earlier, still in March, yet the money is April's.
    const auto charge = money::create_charge(*db(), {.kind = kind,
                                                     .subject_id = db::new_id(),
                                                     .subject_number = "9002",
                                                     .payer_id = user_id("org@dunvelo.test"),
                                                     .amount_cents = cents,
                                                     .currency = currency});
    // The seed helper decides an hour after the upload.
    return money::seed_receipt(*db(), data_dir(),
                               {.charge_id = charge,
                                .status = "confirmed",
                                .staff_id = user_id("employee@dunvelo.test"),
                                .at = decided_at - 3600});
  }

  // Writes a refund in both places that hold it: a row with its own time, and the running total on
  // the payment. The row's time lets a refund fall in another month than the payment.
  void refund(const std::string& payment_id, std::int64_t cents, std::int64_t at) {
    db()->run("INSERT INTO refunds (payment_id, amount_cents, reason, by_id, at) VALUES (?, ?, 'test', ?, ?)",
              payment_id, cents, user_id("admin@dunvelo.test"), at);
    // Adds to the total instead of setting it, so several refunds of one payment add up: 20'000
    // and then 5'000 make 25'000.
    db()->run("UPDATE payments SET refunded_cents = refunded_cents + ? WHERE id = ?", cents, payment_id);
  }

  // Moves an existing demo record of a table to a chosen creation time and status.
  void place(const std::string& table, const std::string& filter, std::int64_t at, const std::string& status) {
    // Takes the first record by id created more than 400 days after may_1, that is after early
    // June 2021 plus a year. A record already placed has an earlier time and no longer matches, so
    // repeated calls with the same filter move different records. The table and filter go into the
    // SQL as they are and must be literals of the test; "1" as the filter accepts any record.
    std::string id;
    {
      auto row = db()->query("SELECT id FROM " + table + " WHERE " + filter + " AND created_at > ? ORDER BY id LIMIT 1",
                             may_1 + 86'400 * 400);
      // A failed ASSERT leaves only this helper, not the test that called it; the table's name in
      // the message tells which demo data ran out.
      ASSERT_TRUE(row.step()) << table;
      id = row.text(0);
    }
    // Runs after the block above has closed its SELECT, so no read of the table is still open
    // during the update.
    db()->run("UPDATE " + table + " SET created_at = ?, status = ? WHERE id = ?", at, status, id);
  }

  // Read by an admin, who may read every report.
  Json rows(const std::string& name, const std::string& range = april) {
    // A status other than 200 is recorded with the body, which names the error, and the test goes
    // on.
    const auto answer = call("GET", "/reports/" + name + "?" + range, std::nullopt, as("admin@dunvelo.test"));
    EXPECT_EQ(answer.status, 200) << answer.body.dump();
    return answer.body["data"]["rows"];
  }

  struct Download {
    // Stays 0 when the server gave no answer, so a check for any HTTP status fails.
    int status = 0;
    std::string body, type, disposition, cache;
  };
  Download csv(const std::string& name, const std::string& lang = "en", const std::string& range = april) {
    // Uses a client of its own because the tests need the raw bytes and the headers of the file,
    // where call() gives a parsed JSON body.
    httplib::Client client("127.0.0.1", port());
    client.set_read_timeout(30);
    auto result = client.Get("/api/v1/reports/" + name + "?" + range + "&format=csv", as("admin@dunvelo.test", lang));
    // Without this check, reading the result of a failed connection would be undefined behaviour;
    // the failure is recorded and an empty Download returned.
    if (!result) {
      ADD_FAILURE() << "no answer";
      return {};
    }
    return {result->status, result->body, result->get_header_value("Content-Type"),
            result->get_header_value("Content-Disposition"), result->get_header_value("Cache-Control")};
  }
};

// Finds the first row that holds every key of `match` with an equal value; other keys of the row
// are ignored. The pointer leads into `rows`, so it may be followed only while that Json lives.
// Gives nullptr when nothing matches.
const Json* find_row(const Json& rows, const Json& match) {
  for (const auto& row : rows) {
    bool all = true;
    for (const auto& [key, value] : match.items()) all = all && row.contains(key) && row[key] == value;
    if (all) return &row;
  }
  return nullptr;
}

// Four plain deliveries are placed as delivered, and only the two at april_1 and may_1 - 60 lie in
// April. The whole list of rows is compared, so the order of services and statuses counts too, and
// the demo data must hold no other request in that month.
TEST_F(Reports, RequestsCountKhartoumDaysPerServiceAndStatus) {
  // Around each edge of April: 23:59 and 00:00 Khartoum on the evening before,
  // and the last minute of the 30th against the first of May.
  place("delivery_orders", "solution_id IS NULL AND deleted_at IS NULL", april_1 - 60, "delivered");
  // Same filter as the line before, but another record: the one just moved now lies too early for
  // place() to find it.
  place("delivery_orders", "solution_id IS NULL AND deleted_at IS NULL", april_1, "delivered");
  place("delivery_orders", "solution_id IS NULL AND deleted_at IS NULL", may_1 - 60, "delivered");
  place("delivery_orders", "solution_id IS NULL AND deleted_at IS NULL", may_1, "delivered");
  place("delivery_orders", "solution_id IS NULL AND deleted_at IS NULL", april_1 + 3600, "cancelled");
  // A shipment made inside a solution counts as the solution, not twice.
  place("delivery_orders", "solution_id IS NOT NULL", april_1 + 7200, "delivered");
  place("rentals", "1", april_1 + 86'400 * 10, "completed");
  place("fleet_requests", "1", april_1 + 86'400 * 11, "rejected");
  place("quote_requests", "solution_id IS NULL", april_1 + 86'400 * 12, "awarded");
  place("solutions", "1", april_1 + 86'400 * 13, "completed");

  // Read as an employee, not through rows(), which signs in as the admin, so the staff role is
  // covered as well.
  const auto answer = call("GET", "/reports/requests?" + april, std::nullopt, as("employee@dunvelo.test"));
  ASSERT_EQ(answer.status, 200) << answer.body.dump();
  EXPECT_EQ(answer.body["data"]["columns"], Json({"service", "status", "count"}));
  EXPECT_EQ(answer.body["data"]["rows"], Json::parse(R"([
    {"service": "delivery", "status": "cancelled", "count": 1},
    {"service": "delivery", "status": "delivered", "count": 2},
    {"service": "rental", "status": "completed", "count": 1},
    {"service": "fleet", "status": "rejected", "count": 1},
    {"service": "quote", "status": "awarded", "count": 1},
    {"service": "solution", "status": "completed", "count": 1}])"));

  // One day alone: the 1st holds the 00:00 shipment, the cancelled one and the solution's part (left out).
  EXPECT_EQ(rows("requests", "from=2021-04-01&to=2021-04-01"), Json::parse(R"([
    {"service": "delivery", "status": "cancelled", "count": 1},
    {"service": "delivery", "status": "delivered", "count": 1}])"));
  // The evening before belongs to March: only the shipment at 23:59 Khartoum, april_1 - 60, is
  // counted. In UTC both it and the one at april_1 fall on March 31, so a report by UTC days would
  // count more here.
  EXPECT_EQ(rows("requests", "from=2021-03-31&to=2021-03-31"), Json::parse(R"([
    {"service": "delivery", "status": "delivered", "count": 1}])"));
}

// Money received counts by the time the receipt was decided, money refunded by the time of the
// refund, each on its own. For delivery in SDG that is 150'000 + 2'550 = 152'550 cents received
// and 20'000 refunded, so 1325.50 net.
TEST_F(Reports, RevenueNetsRefundsMadeInTheRangePerKindAndCurrency) {
  const auto delivery_sdg = paid_charge(money::delivery, 150'000, "SDG", april_1);  // in, first second
  paid_charge(money::delivery, 2'550, "SDG", may_1 - 1);                            // in, last second
  paid_charge(money::delivery, 99'900, "SDG", april_1 - 1);                         // March
  paid_charge(money::delivery, 99'900, "SDG", may_1);                               // May
  const auto rental_usd = paid_charge(money::rental, 40'000, "USD", april_1 + 86'400);
  // Paid one day before the range, so nothing is received in April. With the refund below, the row
  // still appears, with a negative net of 0.00 - 100.50.
  const auto fleet_march = paid_charge(money::fleet_period, 70'000, "SDG", april_1 - 86'400);
  paid_charge(money::solution, 12'345, "USD", april_1 + 86'400 * 20);

  refund(delivery_sdg, 20'000, april_1 + 86'400 * 2);
  refund(delivery_sdg, 5'000, may_1 + 10);  // May: not April's
  // A full refund: the row stays in the report with a net of 0.00 and doesn't vanish.
  refund(rental_usd, 40'000, april_1 + 86'400 * 3);
  refund(fleet_march, 10'050, april_1 + 86'400 * 4);  // received in March, refunded in April

  EXPECT_EQ(rows("revenue"), Json::parse(R"([
    {"service": "delivery", "currency": "SDG", "received": "1525.50", "refunded": "200.00", "net": "1325.50"},
    {"service": "rental", "currency": "USD", "received": "400.00", "refunded": "400.00", "net": "0.00"},
    {"service": "fleet_period", "currency": "SDG", "received": "0.00", "refunded": "100.50", "net": "-100.50"},
    {"service": "solution", "currency": "USD", "received": "123.45", "refunded": "0.00", "net": "123.45"}])"));

  // A receipt still waiting or rejected brings no money.
  const auto waiting = money::create_charge(*db(), {.kind = money::delivery,
                                                    .subject_id = db::new_id(),
                                                    .subject_number = "9003",
                                                    .payer_id = user_id("org@dunvelo.test"),
                                                    .amount_cents = 500,
                                                    .currency = "USD"});
  // No status and no deciding staff member are given, so the receipt is left undecided. No other
  // delivery here is in USD, so a row for that pair could come only from this charge.
  money::seed_receipt(*db(), data_dir(), {.charge_id = waiting, .at = april_1 + 60});
  EXPECT_EQ(find_row(rows("revenue"), {{"service", "delivery"}, {"currency", "USD"}}), nullptr);
}

// For delivery the gross is 100'000 + 50'005 = 150'005 cents and the commission 10'000 + 5'001 =
// 15'001, which leaves 135'004. The earning at may_1 is out of the range. The two rentals in USD
// make 40'000 gross, 4'000 commission and 36'000 net.
TEST_F(Reports, CommissionSumsEarningsOfTheRangePerSourceAndCurrency) {
  const auto driver = payee("Commission Driver", "0912000001");
  earning(driver, 100'000, "SDG", april_1);
  earning(driver, 50'005, "SDG", may_1 - 1);
  earning(driver, 70'000, "SDG", may_1);
  earning(driver, 30'000, "USD", april_1 + 86'400, money::rental);
  // Paid out or not, earned in April is April's commission.
  const auto paid = earning(driver, 10'000, "USD", april_1 + 86'400 * 2, money::rental);
  // An earning counts as paid once it has a payout id. The payout borrowed here is one from the
  // demo data, whose amount and payee don't matter to this report.
  db()->run("UPDATE earnings SET payout_id = (SELECT id FROM payouts LIMIT 1) WHERE id = ?", paid);

  // 10 % of each, rounded per earning: 50005 gives 5001 (halves away from zero).
  EXPECT_EQ(rows("commission"), Json::parse(R"([
    {"service": "delivery", "currency": "SDG", "gross": "1500.05", "commission": "150.01", "net": "1350.04"},
    {"service": "rental", "currency": "USD", "gross": "400.00", "commission": "40.00", "net": "360.00"}])"));
}

// The report takes a range like the others and requires it, but its figures don't depend on it.
// Each row is one payee in one currency: Aisha has 90'000 cents net in SDG and 18'000 in USD, in
// separate rows.
TEST_F(Reports, OwedIsTodaysUnpaidNetWhateverTheDates) {
  const auto first = payee("Owed Aisha", "0912000002");
  const auto second = payee("Owed Bakri", "0912000003");
  earning(first, 100'000, "SDG", april_1 - 86'400 * 300);  // long before any range asked
  earning(first, 20'000, "USD", april_1);
  const auto paid = earning(first, 500'000, "SDG", april_1);
  // Takes the 500'000 out of what is owed. If paid earnings counted, Aisha's SDG row would show
  // 5400.00 in place of 900.00.
  db()->run("UPDATE earnings SET payout_id = (SELECT id FROM payouts LIMIT 1) WHERE id = ?", paid);
  earning(second, 100'000, "SDG", april_1 + 5);

  // One range contains some of the earnings, the other lies years after them; both must give the
  // same rows.
  for (const std::string& range : {april, std::string("from=2030-01-01&to=2030-01-02")}) {
    const auto owed = rows("owed", range);
    SCOPED_TRACE(range);
    const auto aisha = find_row(owed, {{"name", "Owed Aisha"}, {"currency", "SDG"}});
    ASSERT_NE(aisha, nullptr);
    // Compares the whole row, so an added or missing field fails here, while the checks below look
    // only at the fields they name.
    EXPECT_EQ(*aisha, Json({{"name", "Owed Aisha"},
                            {"phone", "0912000002"},
                            {"role", "driver"},
                            {"currency", "SDG"},
                            {"amount", "900.00"}}));
    ASSERT_NE(find_row(owed, {{"name", "Owed Aisha"}, {"currency", "USD"}, {"amount", "180.00"}}), nullptr);
    ASSERT_NE(find_row(owed, {{"name", "Owed Bakri"}, {"currency", "SDG"}, {"amount", "900.00"}}), nullptr);

    // Largest first; equal amounts by name.
    std::vector<std::pair<double, std::string>> order;
    // The amount is negated so that ascending pairs mean descending amounts, with the name
    // deciding between equals: (-900, "Owed Aisha") comes before (-900, "Owed Bakri"). Amounts are
    // compared as plain numbers, across currencies.
    for (const auto& row : owed) order.emplace_back(-std::stod(row["amount"].get<std::string>()), row["name"]);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  }
}

// Each bad query must be refused with one code for one field. A date has to exist, so February 30
// fails like a wrong notation, and the zero in 2021-04-30 may not be dropped. Where both dates are
// valid but reversed or too far apart, the error is put on `to`.
TEST_F(Reports, RangeAndNameRefusals) {
  struct Case {
    std::string query, field, code;
  };
  const Case cases[] = {
      {"to=2021-04-30", "from", "invalid_type"},
      {"from=2021-04-01", "to", "invalid_type"},
      {"from=2021-02-30&to=2021-04-30", "from", "invalid_format"},
      {"from=01/04/2021&to=2021-04-30", "from", "invalid_format"},
      {"from=2021-04-01&to=2021-4-30", "to", "invalid_format"},
      {"from=2021-04-02&to=2021-04-01", "to", "too_small"},
      {"from=2021-04-01&to=2024-04-01", "to", "too_big"},
      {"from=2021-04-01&to=2021-04-30&format=xlsx", "format", "invalid_value"},
  };
  // The owed report is included because it ignores the dates for its figures but must still check
  // them.
  for (const std::string name : {"requests", "owed"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(name + "?" + c.query);
      const auto answer = call("GET", "/reports/" + name + "?" + c.query, std::nullopt, as("admin@dunvelo.test"));
      EXPECT_EQ(answer.status, 422);
      EXPECT_EQ(answer.error_code(), "VALIDATION");
      // Compares the whole object, so an error on a second field would fail as well.
      EXPECT_EQ(answer.body["error"]["fields"], Json({{c.field, c.code}}));
    }
  }
  // The longest range is three years to the day before.
  EXPECT_EQ(
      call("GET", "/reports/revenue?from=2021-04-01&to=2024-03-31", std::nullopt, as("employee@dunvelo.test")).status,
      200);
  // A single day is a range; an unknown report is not found.
  EXPECT_EQ(
      call("GET", "/reports/requests?from=2021-04-01&to=2021-04-01", std::nullopt, as("admin@dunvelo.test")).status,
      200);
  // The range is valid here, so the 404 comes from the name alone, although a table called users
  // exists.
  EXPECT_EQ(call("GET", "/reports/users?" + april, std::nullopt, as("admin@dunvelo.test")).status, 404);
}

// Without a sign-in the answer is 401; with one whose role isn't enough it is 403. The CSV form is
// listed beside the JSON one because the same limits must hold for the export.
TEST_F(Reports, WhoMayReadReportsAndTheAuditLog) {
  struct Case {
    std::string path, who;
    int status;
  };
  const Case cases[] = {
      {"/reports/revenue?" + april, "", 401},
      {"/reports/revenue?" + april, "org@dunvelo.test", 403},
      {"/reports/owed?" + april, "driver@dunvelo.test", 403},
      {"/reports/revenue?" + april, "employee@dunvelo.test", 200},
      {"/reports/revenue?" + april + "&format=csv", "employee@dunvelo.test", 200},
      {"/reports/requests?" + april, "employee@dunvelo.test", 200},
      {"/reports/commission?" + april, "employee@dunvelo.test", 200},
      // What payees are owed is the admins' business, as on the payouts screen.
      {"/reports/owed?" + april, "employee@dunvelo.test", 403},
      {"/reports/owed?" + april + "&format=csv", "employee@dunvelo.test", 403},
      {"/reports/owed?" + april, "admin@dunvelo.test", 200},
      {"/audit-log?page=1", "", 401},
      {"/audit-log?page=1", "org@dunvelo.test", 403},
      {"/audit-log?page=1", "employee@dunvelo.test", 403},
      {"/audit-log?page=1", "admin@dunvelo.test", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " as " + c.who);
    // An empty `who` sends no headers at all, so the request carries no token.
    const auto answer = call("GET", c.path, std::nullopt, c.who.empty() ? httplib::Headers{} : as(c.who));
    EXPECT_EQ(answer.status, c.status);
  }
}

TEST_F(Reports, CsvIsLabelledQuotedAndNeverAFormula) {
  // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding; without it
  // Arabic names may be read in another one.
  const std::string bom = "\xEF\xBB\xBF";
  // The first three names begin with characters that a spreadsheet can take as the start of a
  // formula, and the export puts an apostrophe before them. The fourth has the comma and quotes
  // that CSV itself must escape, the fifth is Arabic.
  payee("=HYPERLINK(\"x\")", "+249912000004");
  payee("-1+2", "0912000005");
  payee("@SUM(A1)", "0912000006");
  payee("Ali, Sons \"and\" Co", "0912000007");
  payee("عثمان النور", "0912000008");
  // Gross cents: 1'000'000'000 less 10 percent is 9000000.00 owed. Each next payee gets 10'000'000
  // cents less, so 90000.00 less net: 8910000.00, 8820000.00 and so on. Distinct amounts fix the
  // order of the rows.
  std::int64_t cents = 1'000'000'000;  // far above the demo's, so these lead the report
  auto id_of = [&](const std::string& phone) {
    auto row = db()->query("SELECT id FROM users WHERE phone = ?", phone);
    row.step();
    return row.text(0);
  };
  for (const char* phone : {"+249912000004", "0912000005", "0912000006", "0912000007", "0912000008"}) {
    earning(id_of(phone), cents, "SDG", april_1);
    cents -= 10'000'000;
  }

  const auto en = csv("owed");
  ASSERT_EQ(en.status, 200);
  EXPECT_EQ(en.type, "text/csv; charset=utf-8");
  EXPECT_EQ(en.disposition, "attachment; filename=\"dunvelo-owed-2021-04-01-2021-04-30.csv\"");
  EXPECT_EQ(en.cache, "no-store");
  // Every text cell quoted, so a tab, comma or semicolon in it never starts a
  // cell; phones behind an invisible left-to-right mark, so they stay text.
  const std::string lrm = "\xE2\x80\x8E";
  const std::string expected_head = bom +
                                    "\"Name\",\"Phone\",\"Role\",\"Currency\",\"Owed\"\r\n"
                                    "\"'=HYPERLINK(\"\"x\"\")\",\"" +
                                    lrm +
                                    "+249912000004\",\"Driver\",\"SDG\",9000000.00\r\n"
                                    "\"'-1+2\",\"" +
                                    lrm +
                                    "0912000005\",\"Driver\",\"SDG\",8910000.00\r\n"
                                    "\"'@SUM(A1)\",\"" +
                                    lrm +
                                    "0912000006\",\"Driver\",\"SDG\",8820000.00\r\n"
                                    "\"Ali, Sons \"\"and\"\" Co\",\"" +
                                    lrm +
                                    "0912000007\",\"Driver\",\"SDG\",8730000.00\r\n"
                                    "\"عثمان النور\",\"" +
                                    lrm + "0912000008\",\"Driver\",\"SDG\",8640000.00\r\n";
  // Only the start is compared, since the demo's own payees follow with smaller amounts.
  EXPECT_EQ(en.body.substr(0, expected_head.size()), expected_head);
  // The last row ends with a line break too.
  EXPECT_EQ(en.body.substr(en.body.size() - 2), "\r\n");

  // Arabic labels, service, status and role names in the reader's language as
  // on the screen, numbers as numbers (a negative net keeps its sign, unquoted).
  const auto payment = paid_charge(money::fleet_period, 10'000, "SDG", april_1 - 10);
  // The payment was confirmed ten seconds before April and the refund made ten seconds into it, so
  // the only revenue row reads 0.00, 25.00 and -25.00.
  refund(payment, 2'500, april_1 + 10);
  place("rentals", "1", april_1 + 20, "completed");
  const auto ar = csv("revenue", "ar");
  // The whole file is compared here, unlike the owed export above. The currency code stays the
  // same in Arabic; the service name is translated.
  EXPECT_EQ(ar.body, bom +
                         "\"الخدمة\",\"العملة\",\"المستلم\",\"المُسترد\",\"الصافي\"\r\n"
                         "\"أسطول الشركات\",\"SDG\",0.00,25.00,-25.00\r\n");
  EXPECT_EQ(csv("requests", "en").body,
            bom + "\"Service\",\"Status\",\"Count\"\r\n\"Vehicle rental\",\"Completed\",1\r\n");
  EXPECT_EQ(csv("requests", "ar").body, bom + "\"الخدمة\",\"الحالة\",\"العدد\"\r\n\"تأجير المركبات\",\"مكتمل\",1\r\n");
  EXPECT_NE(csv("owed", "ar").body.find("\"عثمان النور\",\"" + lrm + "0912000008\",\"سائق\",\"SDG\",8640000.00\r\n"),
            std::string::npos);
  // An empty report is its header alone.
  EXPECT_EQ(csv("commission", "en", "from=2020-01-01&to=2020-01-31").body,
            bom + "\"Service\",\"Currency\",\"Amount\",\"Commission\",\"Net\"\r\n");
}

// Each export as Calc opens it in each language: every cell where it belongs,
// texts as texts (no formula, whatever a name holds), every amount a number in
// its column, Arabic intact.
TEST_F(Reports, CalcOpensEveryExportCellByCell) {
  const std::string lrm = "\xE2\x80\x8E";
  // A semicolon is a separator in many spreadsheet settings: if the cell were split there, "=1+2"
  // would become a formula in a cell of its own.
  const auto ali = payee("Ali;=1+2;x", "0912000011");
  earning(payee("عثمان النور", "0912000013"), 500'000, "SDG", april_1);
  // The rules refuse a tab in a name now; one written before stays in the data.
  const auto omer = payee("Omer", "+249912000012");
  // Written straight to the table, past the rules that create_user applies. The tab is the other
  // separator to try, again with a formula after it.
  db()->run("UPDATE users SET name = ? WHERE id = ?", "Omer\t=3+4", omer);
  earning(ali, 1'000'000'000, "SDG", april_1);
  const auto owed_to_omer = earning(omer, 100, "SDG", april_1);
  // Sets the net directly, with no regard to the gross of 100 cents. 75458240 cents are exported
  // as 754582.40, and Calc must read that as the number 754582.4.
  db()->run("UPDATE earnings SET net_cents = 75458240 WHERE id = ?", owed_to_omer);
  place("delivery_orders", "solution_id IS NULL AND deleted_at IS NULL", april_1 + 60, "pending_payment");
  // 150'000 cents received and 2'550 refunded in the same month give 1500, 25.5 and 1474.5,
  // checked at the end of this test.
  refund(paid_charge(money::delivery, 150'000, "SDG", april_1 + 60), 2'550, april_1 + 120);

  const auto dir = data_dir() / "calc";
  std::filesystem::create_directories(dir);
  struct Export {
    std::string name, lang;
    Json report;  // the same report as JSON
  };
  std::vector<Export> exports;
  std::vector<std::filesystem::path> files;
  // Four reports in two languages make eight files. Each is kept with the same report as JSON,
  // which is what the cells are compared with later.
  for (const std::string name : {"requests", "revenue", "commission", "owed"}) {
    for (const std::string lang : {"ar", "en"}) {
      const auto file = csv(name, lang);
      ASSERT_EQ(file.status, 200) << name;
      files.push_back(dir / (name + "-" + lang + ".csv"));
      // Binary mode leaves the bytes as the server sent them, line ends included. The stream is a
      // temporary that closes at the end of this statement, so the file is complete before Calc
      // opens it.
      std::ofstream(files.back(), std::ios::binary) << file.body;
      const auto answer = call("GET", "/reports/" + name + "?" + april, std::nullopt, as("admin@dunvelo.test"));
      exports.push_back({name, lang, answer.body["data"]});
    }
  }
  // All files are converted in one call, after the loop has written them. The reading below
  // depends on the results, hence ASSERT.
  ASSERT_TRUE(open_in_calc(dir, files)) << "soffice (libreoffice-calc-nogui) could not convert; see "
                                        << (dir / "soffice.log");

  std::map<std::string, Sheet> sheets;
  for (const auto& e : exports) {
    SCOPED_TRACE(e.name + " in " + e.lang);
    const auto sheet = read_sheet(dir / (e.name + "-" + e.lang + ".fods"));
    const auto& columns = e.report["columns"];
    const auto& rows = e.report["rows"];
    // One row more than the report has, for the header. Together with the checks of the row widths
    // this shows that no cell was split or joined, and keeps the indexes below in range.
    ASSERT_EQ(sheet.size(), rows.size() + 1);
    ASSERT_EQ(sheet[0].size(), columns.size());
    for (const auto& header : sheet[0]) EXPECT_EQ(header.type, "string") << header.text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(sheet[r + 1].size(), columns.size()) << "row " << r;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto& cell = sheet[r + 1][c];
        // The report's column names are the keys of its rows, so their order ties cell c of the
        // sheet to its value in the JSON.
        const auto& value = rows[r][columns[c].get<std::string>()];
        SCOPED_TRACE(columns[c].get<std::string>() + " of row " + std::to_string(r) + ": " + cell.text);
        EXPECT_EQ(cell.formula, "");
        // Counts are numbers in the JSON, money is text such as "25.50", but both must be numbers
        // in the sheet. The -1 stands for a cell that isn't one: the comparison then fails, where
        // std::stod on its empty value would throw. A null must give an empty cell.
        if (value.is_number())
          EXPECT_EQ(cell.type == "float" ? std::stod(cell.value) : -1, value.get<double>());
        else if (reports::is_money_column(columns[c].get<std::string>()))
          EXPECT_EQ(cell.type == "float" ? std::stod(cell.value) : -1, std::stod(value.get<std::string>()));
        else
          EXPECT_EQ(cell.type, value.is_null() ? "" : "string");
      }
    }
    sheets[e.name + "-" + e.lang] = sheet;
  }

  // The planted names whole in their cells, the phones as texts that show the
  // number alone (the mark before it is invisible), the owed amount a number.
  auto row_named = [&](const std::string& sheet, const std::string& name) -> std::vector<SheetCell> {
    // Looks by the first column, which holds the name in the owed report.
    for (const auto& row : sheets[sheet])
      if (!row.empty() && row[0].text == name) return row;
    ADD_FAILURE() << name << " not in " << sheet;
    // Five blank cells, as many as the owed report has columns, so that the callers can index up
    // to [4] after the failure has been recorded.
    return std::vector<SheetCell>(5);
  };
  // The names and amounts must be the same in both languages; only the role is translated.
  for (const auto* sheet : {"owed-ar", "owed-en"}) {
    SCOPED_TRACE(sheet);
    const bool ar = std::string(sheet) == "owed-ar";
    const auto ali_row = row_named(sheet, "Ali;=1+2;x");
    EXPECT_EQ(ali_row[1].text, lrm + "0912000011");
    EXPECT_EQ(ali_row[2].text, ar ? "سائق" : "Driver");
    const auto omer_row = row_named(sheet, "Omer\t=3+4");
    EXPECT_EQ(omer_row[1].text, lrm + "+249912000012");
    EXPECT_EQ(omer_row[4].type, "float");
    // The stored value of the cell, not its display, so the trailing zero of 754582.40 is gone.
    EXPECT_EQ(omer_row[4].value, "754582.4");
    EXPECT_EQ(row_named(sheet, "عثمان النور")[1].text, lrm + "0912000013");
  }
  auto texts = [](const std::vector<SheetCell>& row) {
    std::vector<std::string> out;
    for (const auto& cell : row) out.push_back(cell.text);
    return out;
  };
  using Texts = std::vector<std::string>;
  EXPECT_EQ(texts(sheets["owed-ar"][0]), (Texts{"الاسم", "الهاتف", "الدور", "العملة", "المستحق"}));
  EXPECT_EQ(texts(sheets["requests-ar"][0]), (Texts{"الخدمة", "الحالة", "العدد"}));
  // Row 0 is the header, so row 1 is the first of the report: the one delivery moved into April
  // above.
  EXPECT_EQ(texts(sheets["requests-ar"][1]), (Texts{"توصيل البضائع", "بانتظار الدفع", "1"}));
  EXPECT_EQ(texts(sheets["requests-en"][1]), (Texts{"Cargo delivery", "Waiting for payment", "1"}));
  EXPECT_EQ(texts(sheets["revenue-en"][1]), (Texts{"Cargo delivery", "SDG", "1500", "25.5", "1474.5"}));
}

// Only the export with format=csv writes an entry to the audit log; reading the same report as
// JSON leaves the count at 0.
TEST_F(Reports, EachExportIsAuditedAndReadingIsNot) {
  auto exports = [&] {
    auto row = db()->query("SELECT count(*) FROM audit_log WHERE action = 'report.export'");
    row.step();
    return row.integer(0);
  };
  rows("revenue");
  EXPECT_EQ(exports(), 0);
  ASSERT_EQ(csv("commission", "en", "from=2021-04-01&to=2021-04-15").status, 200);
  {
    auto row =
        db()->query("SELECT actor_id, subject_type, subject_id, changes FROM audit_log WHERE action = 'report.export'");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.text(0), user_id("admin@dunvelo.test"));
    EXPECT_EQ(row.text(1), "report");
    EXPECT_EQ(row.text(2), "commission");
    // The dates are kept as they were asked for, so the log tells which range left the system.
    EXPECT_EQ(Json::parse(row.text(3)), Json({{"from", "2021-04-01"}, {"to", "2021-04-15"}}));
    // No second row: one download makes one entry.
    EXPECT_FALSE(row.step());
  }
  // A refused export leaves nothing behind.
  EXPECT_EQ(csv("commission", "en", "from=2021-04-15&to=2021-04-01").status, 422);
  // Still the one entry of the valid export, since the reversed range was refused before anything
  // was logged.
  EXPECT_EQ(exports(), 1);
}

// Three entries are written at two different seconds. Newest first, and by the later id within one
// second, they must come as third, second, first, which pages of two split after the second.
TEST_F(Reports, AuditLogNewestFirstPagedWithActorsAndChanges) {
  const auto admin = user_id("admin@dunvelo.test");
  const auto erased = payee("Gone Soon", "0912000009");
  // Every entry dated now sorts behind these, so they fill the start of the first page whatever
  // else the log holds.
  const std::int64_t future = 4'000'000'000;  // after anything the demo wrote
  // Inserts directly, because the test needs to choose the time. The subject is the same for all;
  // `changes` is stored as JSON text or, for std::nullopt, as NULL.
  auto add = [&](std::int64_t at, const std::string& actor, const char* action,
                 const std::optional<std::string>& changes) {
    db()->run(
        "INSERT INTO audit_log (at, actor_id, action, subject_type, subject_id, changes) "
        "VALUES (?, ?, ?, 'user', 'U1', ?)",
        at, actor, action, changes);
  };
  add(future, admin, "test.first", std::string(R"({"status":["pending","active"]})"));
  add(future, erased, "test.second", std::nullopt);  // same second, written later
  add(future + 1, admin, "test.third", std::string("{}"));
  // Comes after the inserts, so the log holds an entry whose actor was erased later.
  auth::erase_account(*db(), erased);

  // Counted after the inserts and the erasure, to compare with the total the listing reports.
  auto total = [&] {
    auto row = db()->query("SELECT count(*) FROM audit_log");
    row.step();
    return row.integer(0);
  }();
  const auto page1 = call("GET", "/audit-log?page=1&per_page=2", std::nullopt, as("admin@dunvelo.test"));
  ASSERT_EQ(page1.status, 200) << page1.body.dump();
  EXPECT_EQ(page1.body["meta"]["total"], total);
  EXPECT_EQ(page1.body["meta"]["per_page"], 2);
  const auto& list = page1.body["data"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["action"], "test.third");
  // An empty object stays an empty object, while the entry stored with NULL below has no `changes`
  // key at all.
  EXPECT_EQ(list[0]["changes"], Json::object());
  // 4'000'000'000 is 2096-10-02T07:06:40Z, and this entry was written one second later. The log
  // gives UTC, not Khartoum time.
  EXPECT_EQ(list[0]["at"], "2096-10-02T07:06:41Z");
  EXPECT_EQ(list[1]["action"], "test.second");
  EXPECT_EQ(list[1]["actor"], erased);  // erased: no name left, the id stays
  EXPECT_FALSE(list[1].contains("changes"));

  const auto page2 = call("GET", "/audit-log?page=2&per_page=2", std::nullopt, as("admin@dunvelo.test"));
  ASSERT_EQ(page2.status, 200);
  const auto& next = page2.body["data"][0];
  EXPECT_EQ(next["action"], "test.first");
  // An actor who still exists is shown by name, not by the id that was stored.
  EXPECT_EQ(next["actor"], "آمنة عثمان الطيب");
  EXPECT_EQ(next["subject_type"], "user");
  EXPECT_EQ(next["subject_id"], "U1");
  // The stored text comes back as parsed JSON, not as a string.
  EXPECT_EQ(next["changes"], Json({{"status", {"pending", "active"}}}));
}

// Pages read from either end of the log make the one list, newest first.
TEST_F(Reports, AuditPagesWalkTheLogInOrderFromBothEnds) {
  std::vector<std::int64_t> expected;
  // The id breaks ties between entries of the same second. Without it their order would be open
  // and the comparison at the end could fail by chance.
  auto rows = db()->query("SELECT id FROM audit_log ORDER BY at DESC, id DESC");
  while (rows.step()) expected.push_back(rows.integer(0));
  // With pages of four, seven entries or more need at least two pages, so the walk does cross a
  // page edge.
  ASSERT_GT(expected.size(), 6u);
  std::vector<std::int64_t> walked;
  // Stops once as many entries are collected as expected. The limit of 200 pages ends the loop if
  // pages come back empty.
  for (int page = 1; walked.size() < expected.size() && page < 200; ++page) {
    const auto answer =
        call("GET", "/audit-log?per_page=4&page=" + std::to_string(page), std::nullopt, as("admin@dunvelo.test"));
    ASSERT_EQ(answer.status, 200);
    for (const auto& entry : answer.body["data"]) walked.push_back(entry["id"]);
  }
  // Equal lists mean that no entry was skipped, repeated or swapped where one page ends and the
  // next begins.
  EXPECT_EQ(walked, expected);
}

// A long export holds no write lock: a write made while it reads goes
// through, and the export is still audited afterwards.
class ReportsWhileWriting : public Reports {
 protected:
  // Sets a hook that the server runs during an export. It opens a second connection to the same
  // database file, since a write on the exporting connection itself would not meet its lock.
  void configure(http::Config& config) override {
    config.while_exporting = [this] {
      try {
        db::Connection writer(data_dir() / "dunvelo.sqlite");
        // Gives the setting its own value: nothing changes, but SQLite still needs the write lock
        // for it, which is what this probes.
        writer.run("UPDATE settings SET value = value WHERE key = 'commission_delivery'");
        write_refused = "";
      } catch (const std::exception& error) {
        // Kept as text instead of thrown on, so the export can finish and the test can show the
        // reason.
        write_refused = error.what();
      }
    };
  }
  // Starts as a text and not empty, so the test also fails if the hook was never run. It is empty
  // only after a write that went through.
  std::string write_refused = "not run";
};

TEST_F(ReportsWhileWriting, AWriteDuringAnExportIsNotRefused) {
  // The hook runs within this request, so `write_refused` is read only after the download has come
  // back.
  const auto download = csv("revenue");
  EXPECT_EQ(download.status, 200);
  EXPECT_EQ(write_refused, "");
  auto row = db()->query("SELECT count(*) FROM audit_log WHERE action = 'report.export'");
  row.step();
  EXPECT_EQ(row.integer(0), 1);
}

}  // namespace
}  // namespace dv::test

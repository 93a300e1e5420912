// Earnings, balances and payouts; bank accounts; who may reach the money
// endpoints.
#include <algorithm>
#include <set>

#include "db/ids.hpp"
#include "harness.hpp"
#include "money/charges.hpp"

namespace dv::test {
namespace {

// Earnings go straight into the database through money::add_earning, while balances and unpaid
// lists are read back over HTTP, so a test checks the endpoints against money it put in itself.
// The demo partner is owed money from the start, so the tests compare with a starting balance or
// follow single earning ids.
class MoneyPayouts : public ApiTest {
 protected:
  std::string user_id(const std::string& email) {
    // An email without a user gives an empty string, not a failure here; the mistake shows later,
    // where the id is used.
    auto row = db()->query("SELECT id FROM users WHERE email = ?", email);
    return row.step() ? row.text(0) : std::string();
  }
  // Net is 90% of the gross.
  std::int64_t earn(const std::string& email, std::int64_t gross_cents, const std::string& currency) {
    // The amount is in cents and 10 is the percentage held back: 20'000 gross leaves 18'000, which
    // the endpoints show as 180. The result is the id of the earning, the one that "earning_ids"
    // of a payout takes.
    return money::add_earning(*db(), {user_id(email), money::rental, db::new_id(), "8001", gross_cents, 10, currency});
  }
  // The payee's balance in a currency, 0 when nothing is owed.
  double balance(const httplib::Headers& admin, const std::string& payee_id, const std::string& currency) {
    // The endpoint lists every payee at once, and one payee has a row per currency, so both
    // members must match.
    const auto answer = call("GET", "/payouts/balances", {}, admin);
    for (const auto& item : answer.body["data"])
      if (item["payee_id"] == payee_id && item["currency"] == currency) return item["amount"].get<double>();
    // No row for the pair counts as zero, so a caller cannot tell a missing row from one with the
    // amount 0.
    return 0;
  }
  std::vector<std::int64_t> unpaid_ids(const httplib::Headers& admin, const std::string& payee_id,
                                       const std::string& currency) {
    // The endpoint mixes the payee's currencies. A payout takes earnings of one currency, so the
    // ids are filtered before a test sends them on.
    std::vector<std::int64_t> ids;
    const auto answer = call("GET", "/payouts/unpaid/" + payee_id, {}, admin);
    for (const auto& item : answer.body["data"])
      if (item["currency"] == currency) ids.push_back(item["id"]);
    return ids;
  }
};

// The starting balances sdg and usd are the measure for each step: the new earning makes the
// dollars usd + 180, paying it alone brings back usd, paying the rest brings 0, and sdg stays the
// same throughout.
TEST_F(MoneyPayouts, BalancesArePerPayeeAndCurrencyAndAPayoutPaysExactlyItsEarnings) {
  const auto admin = bearer(sign_in("admin@dunvelo.test"));
  const auto partner = user_id("partner@dunvelo.test");
  // The demo partner is owed in both currencies.
  const double sdg = balance(admin, partner, "SDG");
  const double usd = balance(admin, partner, "USD");
  // Both must be above zero, or emptying one currency while the other stands would prove nothing.
  EXPECT_GT(sdg, 0);
  EXPECT_GT(usd, 0);
  const auto balances = call("GET", "/payouts/balances", {}, admin).body["data"];
  // Exactly one row per currency: a third would mean that one currency's debt was split over
  // several rows.
  const auto partner_rows =
      std::count_if(balances.begin(), balances.end(), [&](const Json& item) { return item["payee_id"] == partner; });
  EXPECT_EQ(partner_rows, 2);
  for (const auto& item : balances)
    if (item["payee_id"] == partner) {
      EXPECT_EQ(item["role"], "vehicle_partner");
      EXPECT_EQ(item["phone"], "+249912345608");
      EXPECT_FALSE(item["name"].get<std::string>().empty());
    }

  const auto added = earn("partner@dunvelo.test", 20'000, "USD");  // net 180.00
  // Amounts arrive as JSON numbers and are added here as doubles, so the comparison allows for a
  // difference in the last bits.
  EXPECT_DOUBLE_EQ(balance(admin, partner, "USD"), usd + 180);
  const auto unpaid = call("GET", "/payouts/unpaid/" + partner, {}, admin).body["data"];
  // Looked up by id because the partner's demo earnings are in the same list.
  const auto entry = std::find_if(unpaid.begin(), unpaid.end(), [&](const Json& item) { return item["id"] == added; });
  // Must stop the test, since the iterator is dereferenced right after.
  ASSERT_NE(entry, unpaid.end());
  EXPECT_EQ((*entry)["source"], "rental");
  EXPECT_EQ((*entry)["number"], "8001");
  EXPECT_EQ((*entry)["net"], 180);
  EXPECT_EQ((*entry)["currency"], "USD");

  // Pay the new earning alone: the rest of the dollars stay owed, the pounds untouched.
  const auto payout = call("POST", "/payouts",
                           Json{{"payee_id", partner},
                                {"currency", "USD"},
                                {"earning_ids", {added}},
                                {"reference", " FIB-77120 "},
                                {"paid_at", "2026-01-15"}},
                           admin);
  ASSERT_EQ(payout.status, 201) << payout.body.dump();
  EXPECT_EQ(payout.body["data"]["amount"], 180);
  // The reference was sent with a blank at either end and comes back trimmed.
  EXPECT_EQ(payout.body["data"]["reference"], "FIB-77120");
  EXPECT_DOUBLE_EQ(balance(admin, partner, "USD"), usd);
  EXPECT_DOUBLE_EQ(balance(admin, partner, "SDG"), sdg);
  // Read after the first payout, so it holds just the older dollar earnings. It is sent as a whole
  // in the next payout, which would be refused if the earning paid above were still among them.
  const auto still = unpaid_ids(admin, partner, "USD");
  EXPECT_EQ(std::find(still.begin(), still.end(), added), still.end());

  // Paying every dollar earning empties that balance only.
  ASSERT_EQ(call("POST", "/payouts",
                 Json{{"payee_id", partner},
                      {"currency", "USD"},
                      {"earning_ids", still},
                      {"reference", "FIB-\xD9\xA7\xD9\xA7\xD9\xA1\xD9\xA2\xD9\xA1"},  // typed in Arabic digits
                      {"paid_at", date_in(0)}},
                 admin)
                .status,
            201);
  EXPECT_EQ(balance(admin, partner, "USD"), 0);
  EXPECT_DOUBLE_EQ(balance(admin, partner, "SDG"), sdg);

  // History newest first; the payee was told; the payout is audited.
  const auto history = call("GET", "/payouts?page=1", {}, admin);
  ASSERT_EQ(history.status, 200);
  // The escaped byte pairs are the Arabic digits ٧٧١٢١; the reference is kept with them turned
  // into 77121. This payout comes first because its paid_at is later than the 2026-01-15 of the
  // other.
  EXPECT_EQ(history.body["data"][0]["reference"], "FIB-77121");
  EXPECT_EQ(history.body["data"][0]["paid_at"], date_in(0));
  EXPECT_EQ(history.body["data"][0]["currency"], "USD");
  EXPECT_GE(history.body["meta"]["total"].get<int>(), 4);  // two of the demo and these two
  // One notification per payout. The exact 2 holds as long as the demo data has no such
  // notification for the partner, and the audit count below likewise relies on no earlier
  // payout.create entry.
  auto told = db()->query("SELECT count(*) FROM notifications WHERE user_id = ? AND title_en = 'Payout sent'", partner);
  told.step();
  EXPECT_EQ(told.integer(0), 2);
  auto audited = db()->query("SELECT count(*) FROM audit_log WHERE action = 'payout.create'");
  audited.step();
  EXPECT_EQ(audited.integer(0), 2);
}

// Pages read from either end of the index make the one history, newest first,
// payouts of the same day and moment in the order of their ids.
TEST_F(MoneyPayouts, PayoutPagesWalkTheHistoryInOrderFromBothEnds) {
  const auto admin = bearer(sign_in("admin@dunvelo.test"));
  const auto partner = user_id("partner@dunvelo.test");
  // Rows 0 to 4 get the earlier day and 5 to 8 the later one, and "at" alternates between two
  // values. That leaves ties of 2, 2, 2 and 3 rows which nothing but the id can put in order, for
  // instance rows 0, 2 and 4.
  for (int n = 0; n < 9; ++n)
    db()->run(
        "INSERT INTO payouts (id, payee_id, currency, amount_cents, reference, paid_at, by_id, at) "
        "VALUES (?, ?, 'SDG', 1000, 'T', ?, ?, ?)",
        db::new_id(), partner, n < 5 ? "2026-12-01" : "2026-12-02", partner, 1'800'000'000 + n % 2);
  std::vector<std::string> expected;
  // The demo payouts are part of the history too, so the expected order is taken from the whole
  // table and not from the nine rows alone.
  auto rows = db()->query("SELECT id FROM payouts ORDER BY paid_at DESC, at DESC, id DESC");
  while (rows.step()) expected.push_back(rows.text(0));
  std::vector<std::string> walked;
  // With two rows a page, the tie of three must cross a page edge, where an unsteady order would
  // repeat or drop a row. The limit of 50 ends the loop if pages come back empty.
  for (int page = 1; walked.size() < expected.size() && page < 50; ++page) {
    const auto answer = call("GET", "/payouts?per_page=2&page=" + std::to_string(page), {}, admin);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["meta"]["total"], expected.size());
    for (const auto& item : answer.body["data"]) walked.push_back(item["id"]);
  }
  // Comparing the full sequence catches a row that is missing, repeated or out of place.
  EXPECT_EQ(walked, expected);
}

TEST_F(MoneyPayouts, APayoutWithAnyEarningThatIsNotThisPayeesUnpaidOneIsRefusedWhole) {
  const auto admin = bearer(sign_in("admin@dunvelo.test"));
  const auto partner = user_id("partner@dunvelo.test");
  // The one valid earning. It stands beside a bad one in the mixed cases below, to show that a
  // good id does not get part of a payout through.
  const auto own = earn("partner@dunvelo.test", 10'000, "SDG");
  const auto others = earn("driver@dunvelo.test", 10'000, "SDG");
  const auto dollars = earn("partner@dunvelo.test", 10'000, "USD");
  const auto already = earn("partner@dunvelo.test", 10'000, "SDG");
  // This payout makes "already" a paid earning before the cases run. Its reference differs from
  // the KHB-2 of the refused ones, so the count at the end leaves it out.
  ASSERT_EQ(call("POST", "/payouts",
                 Json{{"payee_id", partner},
                      {"currency", "SDG"},
                      {"earning_ids", {already}},
                      {"reference", "KHB-1"},
                      {"paid_at", "2026-01-10"}},
                 admin)
                .status,
            201);

  struct Case {
    const char* what;
    Json earning_ids;
    std::string paid_at;
    int status;
    const char* code;
    const char* field;
  };
  // A clash with what was already paid answers 409, and a request wrong in itself 422. Listing an
  // earning twice must be refused because it would count its net 90.00 as 180.00.
  const Case cases[] = {
      {"another payee's", {own, others}, "2026-01-11", 422, "EARNING_OTHER_PAYEE", "earning_ids"},
      {"another currency's", {own, dollars}, "2026-01-11", 422, "EARNING_OTHER_CURRENCY", "earning_ids"},
      {"already paid", {own, already}, "2026-01-11", 409, "EARNING_ALREADY_PAID", "earning_ids"},
      {"unknown", {own, 987654321}, "2026-01-11", 422, "EARNING_UNKNOWN", "earning_ids"},
      {"listed twice", {own, own}, "2026-01-11", 422, "VALIDATION", "earning_ids"},
      {"none", Json::array(), "2026-01-11", 422, "VALIDATION", "earning_ids"},
      {"dated after today", {own}, "2999-01-01", 422, "VALIDATION", "paid_at"},
  };
  // The cases share the earning "own", which works because a refusal leaves it unpaid; if one case
  // paid it, the next would meet a different error.
  for (const auto& c : cases) {
    const auto answer = call("POST", "/payouts",
                             Json{{"payee_id", partner},
                                  {"currency", "SDG"},
                                  {"earning_ids", c.earning_ids},
                                  {"reference", "KHB-2"},
                                  {"paid_at", c.paid_at}},
                             admin);
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_EQ(answer.error_code(), c.code) << c.what << ": " << answer.body.dump();
    EXPECT_TRUE(answer.body["error"]["fields"].contains(c.field)) << c.what << ": " << answer.body.dump();
  }
  // The message names the earnings at fault, in the caller's language.
  const auto named = call("POST", "/payouts",
                          Json{{"payee_id", partner},
                               {"currency", "SDG"},
                               {"earning_ids", {own, already}},
                               {"reference", "KHB-2"},
                               {"paid_at", "2026-01-11"}},
                          {{"Authorization", admin.begin()->second}, {"Accept-Language", "en"}});
  // The id is searched for with its "#" in front, so the wording of the message around it may
  // change.
  EXPECT_NE(named.body["error"]["message"].get<std::string>().find("#" + std::to_string(already)), std::string::npos)
      << named.body.dump();

  // Nothing of the refused payouts was kept.
  auto rows = db()->query("SELECT count(*) FROM payouts WHERE reference = 'KHB-2'");
  rows.step();
  EXPECT_EQ(rows.integer(0), 0);
  // A null payout_id is what marks an earning as unpaid.
  auto own_row = db()->query("SELECT payout_id IS NULL FROM earnings WHERE id = ?", own);
  own_row.step();
  EXPECT_EQ(own_row.integer(0), 1);
}

TEST_F(MoneyPayouts, BankAccountsListTheActiveOnesForAnySignedInUser) {
  const auto answer = call("GET", "/reference/bank-accounts", {}, bearer(sign_in("driver@dunvelo.test")));
  ASSERT_EQ(answer.status, 200);
  // A set, so several accounts in one currency are fine; the comparison below asks that both
  // currencies appear and no third.
  std::set<std::string> currencies;
  for (const auto& account : answer.body["data"]) {
    currencies.insert(account["currency"]);
    for (const char* member : {"id", "bank_name", "account_name", "account_number"})
      EXPECT_FALSE(account[member].get<std::string>().empty()) << member;
  }
  EXPECT_EQ(currencies, (std::set<std::string>{"SDG", "USD"}));
  // The expected size is counted in the table, so adding a demo account needs no change here.
  auto all = db()->query("SELECT count(*) FROM bank_accounts WHERE active = 1");
  all.step();
  EXPECT_EQ(answer.body["data"].size(), static_cast<std::size_t>(all.integer(0)));
  EXPECT_EQ(call("GET", "/reference/bank-accounts").status, 401);
}

TEST_F(MoneyPayouts, EachRoleReachesOnlyItsMoneyEndpoints) {
  const auto partner = user_id("partner@dunvelo.test");
  // A new id under which no payment is stored: permitted roles get past the role check without
  // confirming, rejecting or refunding a real payment.
  const std::string payment = "/payments/" + db::new_id();
  struct Case {
    const char* method;
    std::string path;
    Json body;
  };
  const Case staff_only[] = {
      {"GET", "/payments?status=uploaded", nullptr},
      {"GET", "/payments/reference-check?reference=X", nullptr},
      {"POST", payment + "/confirm", Json::object()},
      {"POST", payment + "/reject", Json{{"reason", "r"}}},
      {"POST", payment + "/refunds", Json{{"amount", 1}, {"reason", "r"}}},
  };
  // The unpaid path carries the partner's own id, so the partner is refused even when asking about
  // himself.
  const Case admin_only[] = {
      {"GET", "/payouts/balances", nullptr},
      {"GET", "/payouts/unpaid/" + partner, nullptr},
      {"GET", "/payouts?page=1", nullptr},
      {"POST", "/payouts",
       Json{{"payee_id", partner},
            {"currency", "SDG"},
            {"earning_ids", {1}},
            {"reference", "r"},
            {"paid_at", "2026-01-01"}}},
  };
  struct Who {
    const char* email;
    bool staff, admin;
  };
  for (const auto& who : {Who{"admin@dunvelo.test", true, true}, Who{"employee@dunvelo.test", true, false},
                          Who{"org@dunvelo.test", false, false}, Who{"partner@dunvelo.test", false, false},
                          Who{"driver@dunvelo.test", false, false}}) {
    const auto headers = bearer(sign_in(who.email));
    // For a permitted role any status but 403 will do, because the payment does not exist and the
    // payout body is a mere filler. For the others it must be exactly 403.
    const auto check = [&](const Case& c, bool allowed) {
      // A null body in the table means that the request is sent without one.
      const auto body = c.body.is_null() ? std::nullopt : std::optional<Json>(c.body);
      const auto answer = call(c.method, c.path, body, headers);
      if (allowed)
        EXPECT_NE(answer.status, 403) << who.email << " " << c.path;
      else
        EXPECT_EQ(answer.status, 403) << who.email << " " << c.path << ": " << answer.body.dump();
    };
    for (const auto& c : staff_only) check(c, who.staff);
    for (const auto& c : admin_only) check(c, who.admin);
  }
}

}  // namespace
}  // namespace dv::test

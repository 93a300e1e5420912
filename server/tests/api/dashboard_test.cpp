// GET /dashboard and GET /me/dashboard on the demo data: every work count
// against the list its tile opens, counts following the staff's actions,
// who may ask, and each role's own figures.
#include <chrono>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "harness.hpp"

namespace dv::test {
namespace {

constexpr const char* admin = "admin@dunvelo.test";
constexpr const char* employee = "employee@dunvelo.test";

class Dashboard : public ApiTest {
 protected:
  // Signs in once per address and reuses the headers for the rest of the test. The returned
  // reference stays valid when other accounts are added, because a std::map does not move its
  // elements.
  const httplib::Headers& as(const std::string& email) {
    auto found = who_.find(email);
    if (found == who_.end()) found = who_.emplace(email, bearer(sign_in(email))).first;
    return found->second;
  }

  // For requests that have to succeed; it returns the data alone. Totals are outside the data, so
  // they are read through total_body.
  Json get(const std::string& path, const std::string& email) {
    const Answer answer = call("GET", path, std::nullopt, as(email));
    EXPECT_EQ(answer.status, 200) << path << " as " << email << ": " << answer.body.dump();
    return answer.body["data"];
  }

  Json total_body(const std::string& path, const std::string& email) {
    const Answer answer = call("GET", path, std::nullopt, as(email));
    EXPECT_EQ(answer.status, 200) << path << " as " << email << ": " << answer.body.dump();
    return answer.body;
  }

  // The total counts all rows that match the filter, not just those on the page returned, so no
  // paging is needed.
  std::int64_t total(const std::string& path, const std::string& email) {
    return total_body(path, email)["meta"]["total"].get<std::int64_t>();
  }

  // Request headers by e-mail address, filled by as() on first use.
  std::map<std::string, httplib::Headers> who_;
};

// How a tile's list gives its number.
enum class Reading { total, unread_rows, payees };

// Ties one count of the staff dashboard to the list it stands for, so the expected number comes
// from a second endpoint and not from a constant.
struct Tile {
  const char* member;
  const char* list;  // the list the tile opens, with the tile's query
  Reading reading;
};
// This is also the complete set of counts the dashboard may carry: one that is added there without
// a row here fails the first test.
const Tile tiles[] = {
    {"receipts_to_confirm", "/payments?status=uploaded", Reading::total},
    {"orders_without_driver", "/delivery-orders?unclaimed=1", Reading::total},
    {"driver_reports", "/delivery-orders?reports=1", Reading::total},
    {"vehicles_to_review", "/vehicles?approval=under_review", Reading::total},
    {"new_fleet_requests", "/fleet-requests?status=pending", Reading::total},
    {"new_quote_requests", "/quote-requests?status=submitted", Reading::total},
    {"new_solution_requests", "/solution-requests?status=submitted", Reading::total},
    {"payouts_due", "/payouts/balances", Reading::payees},
    {"overdue_fleet_periods", "/fleet-requests?overdue=1", Reading::total},
    {"accounts_to_approve", "/users?status=pending", Reading::total},
    {"unread_messages", "/content/messages?per_page=100", Reading::unread_rows},
};

TEST_F(Dashboard, each_count_is_what_its_list_shows_to_that_staff_member) {
  // Both roles are tried because they may open different lists, and each count is compared with
  // the list as that person sees it.
  for (const char* email : {admin, employee}) {
    const Json counts = get("/dashboard", email);
    ASSERT_TRUE(counts.is_object());
    std::set<std::string> known;
    for (const Tile& tile : tiles) {
      // Recorded before the list is asked for, so a count that is wrongly present for a closed
      // list is reported as such below and not as an unknown tile.
      known.insert(tile.member);
      const std::string what = std::string(tile.member) + " for " + email;
      const Answer list = call("GET", tile.list, std::nullopt, as(email));
      // Whether the list itself is open decides what is expected: for a closed list the count must
      // be absent, since even a zero would be an answer about it.
      if (list.status == 403) {
        EXPECT_FALSE(counts.contains(tile.member)) << what << ": the list is closed to them";
        continue;
      }
      ASSERT_EQ(list.status, 200) << what;
      ASSERT_TRUE(counts.contains(tile.member)) << what;
      std::int64_t expected = 0;
      switch (tile.reading) {
        case Reading::total: expected = list.body["meta"]["total"]; break;
        case Reading::unread_rows:
          // The rows are counted one by one, which is only right when one page holds them all; 100
          // is the largest page the list gives.
          ASSERT_LE(list.body["meta"]["total"].get<std::int64_t>(), 100) << "all messages on one page";
          for (const Json& message : list.body["data"]) expected += message["read_at"].is_null() ? 1 : 0;
          break;
        case Reading::payees: {
          // The set counts people, not rows: a payee with balances in two currencies is one payout
          // to make.
          std::set<std::string> payees;
          for (const Json& balance : list.body["data"]) payees.insert(balance["payee_id"]);
          expected = static_cast<std::int64_t>(payees.size());
          break;
        }
      }
      EXPECT_EQ(counts[tile.member], expected) << what;
      // The demo shows every tile at work.
      EXPECT_GT(counts[tile.member].get<std::int64_t>(), 0) << what;
    }
    // The check in the other direction: a count without a tile is an error too.
    for (const auto& [member, value] : counts.items()) EXPECT_TRUE(known.count(member)) << member << " is no tile";
  }
  // The loop takes its expectation from the list's own answer, so it would also pass if the list
  // were open or closed to both roles. These two lines fix who sees the payouts.
  EXPECT_FALSE(get("/dashboard", employee).contains("payouts_due"));
  EXPECT_TRUE(get("/dashboard", admin).contains("payouts_due"));
}

TEST_F(Dashboard, the_unread_filter_of_the_messages_list_counts_like_the_tile) {
  const Json counts = get("/dashboard", employee);
  // The tile, the filter's total and, in the test above, the unread rows counted by hand all have
  // to agree.
  EXPECT_EQ(total("/content/messages?unread=1", employee), counts["unread_messages"]);
  // The demo also has messages that were read, so a filter that is ignored would fail here.
  EXPECT_GT(total("/content/messages", employee), total("/content/messages?unread=1", employee));
}

TEST_F(Dashboard, a_count_follows_the_staff_action_that_settles_its_work) {
  struct Case {
    const char* member;
    const char* list;    // the first row of it is acted on
    const char* action;  // "{id}" stands for that row's id
    Json body;
  };
  // The lists are filtered to the work that is still open, so their first row is one the action
  // can settle.
  const Case cases[] = {
      {"receipts_to_confirm", "/payments?status=uploaded", "/payments/{id}/confirm", Json::object()},
      {"accounts_to_approve", "/users?status=pending", "/users/{id}/approve", Json::object()},
      {"unread_messages", "/content/messages?unread=1", "/content/messages/{id}/read", Json::object()},
      {"vehicles_to_review",
       "/vehicles?approval=under_review",
       "/vehicles/{id}/reject",
       {{"reason", "The licence photo is unreadable"}}},
  };
  // The cases share one database, so the count is read anew before each action and not assumed
  // from the demo.
  for (const Case& c : cases) {
    const std::int64_t before = get("/dashboard", admin)[c.member];
    const Json rows = get(c.list, admin);
    ASSERT_FALSE(rows.empty()) << c.member;
    std::string path = c.action;
    // The placeholder is four characters long. Each action in the table has one, which replace()
    // relies on.
    path.replace(path.find("{id}"), 4, rows[0]["id"].get<std::string>());
    const Answer done = call("POST", path, c.body, as(admin));
    ASSERT_EQ(done.status, 200) << path << ": " << done.body.dump();
    // One action settles exactly one piece of work. The employee is held to the admin's earlier
    // number, as both roles see the same four counts.
    EXPECT_EQ(get("/dashboard", admin)[c.member], before - 1) << c.member;
    EXPECT_EQ(get("/dashboard", employee)[c.member], before - 1) << c.member;
  }
}

TEST_F(Dashboard, who_may_ask) {
  struct Case {
    const char* path;
    const char* email;  // nullptr: signed out
    int status;
  };
  // Signed out is 401 on both paths. The supplier is refused the staff's figures but gets its own,
  // while the unverified account is refused even those.
  const Case cases[] = {
      {"/dashboard", nullptr, 401},
      {"/me/dashboard", nullptr, 401},
      {"/dashboard", "org@dunvelo.test", 403},
      {"/dashboard", "driver@dunvelo.test", 403},
      {"/dashboard", "partner@dunvelo.test", 403},
      {"/dashboard", "supplier@dunvelo.test", 403},
      {"/dashboard", "unverified@dunvelo.test", 403},
      {"/me/dashboard", "unverified@dunvelo.test", 403},
      {"/dashboard", employee, 200},
      {"/me/dashboard", "supplier@dunvelo.test", 200},
  };
  for (const Case& c : cases) {
    // Empty headers stand for a visitor without a session, and as() is not called for a null
    // address.
    const Answer answer = call("GET", c.path, std::nullopt, c.email ? as(c.email) : httplib::Headers{});
    EXPECT_EQ(answer.status, c.status) << c.path << " as " << (c.email ? c.email : "nobody");
  }
}

// These lists serve twice: as the exact keys a group must have, and as the filter values for
// asking the matching list. A status that is added to the platform has to be added here.
const std::vector<std::string> delivery_statuses = {"pending_payment", "available", "taken",    "processing",
                                                    "shipped",         "delivered", "cancelled"};
const std::vector<std::string> rental_statuses = {"requested", "confirmed", "active", "completed", "cancelled"};
const std::vector<std::string> fleet_statuses = {"pending", "processing", "found", "not_found", "approved", "rejected"};
const std::vector<std::string> quote_statuses = {"submitted", "open", "awarded", "closed"};
const std::vector<std::string> solution_statuses = {"submitted", "pricing",           "offered",     "accepted",
                                                    "declined",  "payment_confirmed", "in_progress", "completed"};
// Roles, except that organizations are split in two: "company" is the organization type of that
// name, and "organization" holds the others.
const std::vector<std::string> account_kinds = {"company",         "admin",  "employee", "organization",
                                                "vehicle_partner", "driver", "supplier"};

// A set forgets the order of the keys, which has a test of its own further down.
std::set<std::string> keys_of(const Json& object) {
  std::set<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.insert(key);
  return keys;
}

std::set<std::string> set_of(const std::vector<std::string>& list) { return {list.begin(), list.end()}; }

// Takes an amount written as text or as a number. It rounds instead of cutting off because the
// product can fall just below the whole cent: 19.99 * 100 gives 1998.9999999999998, which must
// become 1999.
std::int64_t cents_of(const Json& amount) {
  return amount.is_string() ? std::llround(std::stod(amount.get<std::string>()) * 100)
                            : std::llround(amount.get<double>() * 100);
}

// The first day of the month of `today` ("YYYY-MM-DD") and of the five before it, oldest first.
std::vector<std::string> last_six_month_starts(const std::string& today) {
  using namespace std::chrono;
  const year_month current{year(std::stoi(today.substr(0, 4))), month(std::stoul(today.substr(5, 2)))};
  std::vector<std::string> starts;
  // From five months back to none, so the oldest comes first and the current month last.
  for (int back = 5; back >= 0; --back) {
    // The subtraction carries over the year: five months before February is September of the year
    // before.
    const year_month month = current - months(back);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-01", static_cast<int>(month.year()),
                  static_cast<unsigned>(month.month()));
    starts.push_back(text);
  }
  return starts;
}

TEST_F(Dashboard, an_admin_sees_accounts_by_type_money_and_new_accounts_by_month) {
  const Json mine = get("/me/dashboard", admin);
  const Json& groups = mine["groups"];
  // Compared as a whole, so a group too many fails like one that is missing.
  EXPECT_EQ(keys_of(groups),
            (std::set<std::string>{"accounts", "shipments", "bookings", "fleet", "quotes", "solutions"}));
  const std::map<std::string, std::vector<std::string>> statuses = {
      {"accounts", account_kinds}, {"shipments", delivery_statuses}, {"bookings", rental_statuses},
      {"fleet", fleet_statuses},   {"quotes", quote_statuses},       {"solutions", solution_statuses}};
  // Every status has to be present, also one that has no rows at the moment.
  for (const auto& [group, list] : statuses) EXPECT_EQ(keys_of(groups[group]), set_of(list)) << group;

  // Accounts as the users list counts them; companies apart from the other organizations.
  const Json& accounts = groups["accounts"];
  // The users list has no role for companies, so the organization type narrows it down.
  EXPECT_EQ(accounts["company"], total("/users?role=organization&organization_type=company", admin));
  // The role filter alone matches companies and other organizations together, so the two figures
  // must add up to its total.
  EXPECT_EQ(accounts["organization"].get<std::int64_t>() + accounts["company"].get<std::int64_t>(),
            total("/users?role=organization", admin));
  for (const char* role : {"admin", "employee", "vehicle_partner", "driver", "supplier"})
    EXPECT_EQ(accounts[role], total(std::string("/users?role=") + role, admin)) << role;
  EXPECT_GT(accounts["company"].get<std::int64_t>(), 0);
  EXPECT_GT(accounts["organization"].get<std::int64_t>(), 0);
  // Service groups are the platform's, as the staff's lists show them.
  for (const std::string& status : delivery_statuses)
    EXPECT_EQ(groups["shipments"][status], total("/delivery-orders?status=" + status, admin)) << status;
  for (const std::string& status : solution_statuses)
    EXPECT_EQ(groups["solutions"][status], total("/solution-requests?status=" + status, admin)) << status;

  // Money: exact two-place decimals; what is owed is what the earnings screen lists.
  const std::regex decimal(R"(-?\d+\.\d\d)");
  std::map<std::string, std::int64_t> owed, commission;
  // Money is a flat list in which key and currency together name a figure. A key other than the
  // two expected here fails the test.
  for (const Json& entry : mine["money"]) {
    ASSERT_TRUE(entry["amount"].is_string()) << entry.dump();
    // "-12.50" and "0.05" pass, "12.5" and "12" do not.
    EXPECT_TRUE(std::regex_match(entry["amount"].get<std::string>(), decimal)) << entry.dump();
    if (entry["key"] == "owed_to_providers")
      owed[entry["currency"]] = cents_of(entry["amount"]);
    else if (entry["key"] == "commission")
      commission[entry["currency"]] = cents_of(entry["amount"]);
    else
      ADD_FAILURE() << "unexpected money " << entry.dump();
  }
  std::map<std::string, std::int64_t> listed;
  // The balances have a row per payee and the dashboard one sum per currency, so the rows are
  // added up before comparing. The sums are in whole cents, which keeps the comparison exact.
  for (const Json& balance : get("/payouts/balances", admin))
    listed[balance["currency"]] += cents_of(balance["amount"]);
  EXPECT_EQ(owed, listed);
  // Two empty maps would be equal as well, so this makes sure there was something to compare.
  EXPECT_FALSE(owed.empty());
  {
    std::map<std::string, std::int64_t> kept;
    // The commission is checked against the earnings table itself, whose sums are in cents
    // already.
    auto rows = db()->query("SELECT currency, sum(commission_cents) FROM earnings GROUP BY currency");
    while (rows.step()) kept[rows.text(0)] = rows.integer(1);
    EXPECT_EQ(commission, kept);
  }

  // Six months, this one last; a new account counts in it and in its kind.
  const std::vector<std::string> starts = last_six_month_starts(date_in(0));
  // Fatal on a mismatch, because the months are read by index from here on.
  ASSERT_EQ(mine["months"].size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(mine["months"][i]["start"], starts[i]) << i;
  // A company is the telling choice: it must raise that figure alone, although its role is the
  // same as that of the other organizations.
  const Answer made = call("POST", "/users",
                           Json{{"role", "organization"},
                                {"organization_type", "company"},
                                {"organization_name", "Blue Nile Freight"},
                                {"name", "Amal Hassan"},
                                {"phone", "0911000999"},
                                {"password", "a-long-password"},
                                {"email", "amal.freight@dunvelo.test"}},
                           as(admin));
  ASSERT_EQ(made.status, 201) << made.body.dump();
  const Json after = get("/me/dashboard", admin);
  // Only the last month may rise; the oldest one is compared to show that the account was not
  // counted there too.
  EXPECT_EQ(after["months"][5]["count"], mine["months"][5]["count"].get<std::int64_t>() + 1);
  EXPECT_EQ(after["months"][0]["count"], mine["months"][0]["count"]);
  EXPECT_EQ(after["groups"]["accounts"]["company"], accounts["company"].get<std::int64_t>() + 1);
  EXPECT_EQ(after["groups"]["accounts"]["organization"], accounts["organization"]);
}

TEST_F(Dashboard, every_role_gets_figures_of_its_own) {
  struct Case {
    const char* email;
    std::set<std::string> tiles;
    // The keys allowed, not required: a user without any such amounts may have no entry. An empty
    // set allows no money at all, as for the employee and the supplier.
    std::set<std::string> money;  // the keys money may carry
    std::set<std::string> groups;
  };
  const Case cases[] = {
      {employee, {}, {}, {"shipments", "bookings", "fleet", "quotes", "solutions"}},
      {"org@dunvelo.test",
       {"bills_to_pay", "receipts_checking", "offers_waiting"},
       {"due", "spent"},
       {"shipments", "bookings", "fleet", "quotes", "solutions"}},
      {"driver@dunvelo.test", {"available", "active", "delivered"}, {"owed", "paid_out"}, {"shipments"}},
      {"partner@dunvelo.test",
       {"vehicles", "under_review", "open_bookings"},
       {"owed", "paid_out"},
       {"vehicles", "vehicle_bookings"}},
      {"supplier@dunvelo.test", {"to_price", "won", "products"}, {}, {"my_quotes"}},
  };
  // Looked up by group name for all roles. An unknown group makes at() throw, but the check of the
  // group names before it reports the difference first.
  const std::map<std::string, std::vector<std::string>> statuses = {
      {"shipments", delivery_statuses},
      {"bookings", rental_statuses},
      {"fleet", fleet_statuses},
      {"quotes", quote_statuses},
      {"solutions", solution_statuses},
      {"vehicles", {"under_review", "approved", "rejected"}},
      {"vehicle_bookings", rental_statuses},
      {"my_quotes", {"invited", "quoted", "awarded", "not_awarded"}}};
  for (const Case& c : cases) {
    const Json mine = get("/me/dashboard", c.email);
    // Tiles and groups must match exactly, in contrast to money.
    EXPECT_EQ(keys_of(mine["tiles"]), c.tiles) << c.email;
    EXPECT_EQ(keys_of(mine["groups"]), c.groups) << c.email;
    for (const auto& [group, counts] : mine["groups"].items())
      EXPECT_EQ(keys_of(counts), set_of(statuses.at(group))) << c.email << " " << group;
    for (const Json& entry : mine["money"]) EXPECT_TRUE(c.money.count(entry["key"])) << c.email << entry.dump();
    // The months are there for each role, not just for those with many figures.
    EXPECT_EQ(mine["months"].size(), 6u) << c.email;
    for (const auto& [tile, count] : mine["tiles"].items()) EXPECT_GE(count.get<std::int64_t>(), 0) << tile;
  }
}

// The screen shows tiles and groups in answer order, so the order is part
// of the answer; read it from the raw text, which a parsed object would sort.
TEST_F(Dashboard, own_figures_come_in_the_order_they_are_shown) {
  struct Case {
    const char* email;
    std::vector<std::string> tiles;
    std::vector<std::string> groups;
  };
  const Case cases[] = {
      {admin, {}, {"accounts", "shipments", "bookings", "fleet", "quotes", "solutions"}},
      {"org@dunvelo.test",
       {"bills_to_pay", "receipts_checking", "offers_waiting"},
       {"shipments", "bookings", "fleet", "quotes", "solutions"}},
      {"driver@dunvelo.test", {"available", "active", "delivered"}, {"shipments"}},
      {"partner@dunvelo.test", {"vehicles", "under_review", "open_bookings"}, {"vehicles", "vehicle_bookings"}},
  };
  // The ordered type keeps the members as they stood in the text, so the names come out in the
  // order they were sent.
  const auto names = [](const nlohmann::ordered_json& object) {
    std::vector<std::string> found;
    for (const auto& [name, value] : object.items()) found.push_back(name);
    return found;
  };
  for (const Case& c : cases) {
    // Asks through a client of its own because the shared helper returns a parsed object whose
    // keys are sorted. The path is therefore written out with its prefix.
    httplib::Client client("127.0.0.1", port());
    const auto result = client.Get("/api/v1/me/dashboard", as(c.email));
    ASSERT_TRUE(result) << c.email;
    const auto mine = nlohmann::ordered_json::parse(result->body)["data"];
    // Compared as lists, so the same names in another order fail.
    EXPECT_EQ(names(mine["tiles"]), c.tiles) << c.email;
    EXPECT_EQ(names(mine["groups"]), c.groups) << c.email;
  }
}

TEST_F(Dashboard, own_figures_agree_with_the_lists_the_user_sees) {
  const std::string org = "org@dunvelo.test", driver = "driver@dunvelo.test", partner = "partner@dunvelo.test";
  // Each figure is compared with a list asked for by the same user, so both sides are limited to
  // what that user may see.
  const Json of_org = get("/me/dashboard", org);
  for (const std::string& status : delivery_statuses)
    EXPECT_EQ(of_org["groups"]["shipments"][status], total("/delivery-orders?status=" + status, org)) << status;
  for (const std::string& status : quote_statuses)
    EXPECT_EQ(of_org["groups"]["quotes"][status], total("/quote-requests?status=" + status, org)) << status;
  for (const std::string& status : fleet_statuses)
    EXPECT_EQ(of_org["groups"]["fleet"][status], total("/fleet-requests?status=" + status, org)) << status;
  // Two kinds of offer wait for the client's decision: a fleet request for which something was
  // found, and a solution that was offered. The tile is the sum of both.
  EXPECT_EQ(of_org["tiles"]["offers_waiting"],
            total("/fleet-requests?status=found", org) + total("/solution-requests?status=offered", org));

  const Json of_driver = get("/me/dashboard", driver);
  // What is available to a driver is the unclaimed orders, whoever placed them.
  EXPECT_EQ(of_driver["tiles"]["available"], total("/delivery-orders?unclaimed=1", driver));
  EXPECT_EQ(of_driver["tiles"]["delivered"], total("/delivery-orders?status=delivered", driver));

  const Json of_partner = get("/me/dashboard", partner);
  EXPECT_EQ(of_partner["tiles"]["vehicles"], total("/vehicles", partner));
  // Guards against two zeros agreeing.
  EXPECT_GT(of_partner["tiles"]["vehicles"].get<std::int64_t>(), 0);
  EXPECT_EQ(of_partner["groups"]["vehicles"]["approved"], total("/vehicles?approval=approved", partner));

  // A client's bills: its unpaid charges, by currency.
  std::map<std::string, std::int64_t> due;
  {
    // Read from the charges directly, joined to the user by the payer, and in cents, so nothing is
    // rounded on this side.
    auto rows = db()->query(
        "SELECT c.currency, sum(c.amount_cents) FROM charges c JOIN users u ON u.id = c.payer_id "
        "WHERE u.email = ? AND c.status = 'unpaid' GROUP BY c.currency",
        org);
    while (rows.step()) due[rows.text(0)] = rows.integer(1);
  }
  std::map<std::string, std::int64_t> shown;
  for (const Json& entry : of_org["money"])
    if (entry["key"] == "due") shown[entry["currency"]] = cents_of(entry["amount"]);
  // The maps have to agree in their currencies too, so a currency without unpaid charges must not
  // be shown as due.
  EXPECT_EQ(shown, due);
}

TEST_F(Dashboard, what_a_client_spent_leaves_out_refunds) {
  const std::string org = "org@dunvelo.test";
  std::string payment, currency;
  {
    // Picks a confirmed payment of a paid charge with nothing refunded yet. An amount over 200
    // cents leaves room for the refund of 125 cents below without using up the payment.
    auto row = db()->query(
        "SELECT p.id, c.currency FROM payments p JOIN charges c ON c.id = p.charge_id JOIN users u ON u.id = "
        "c.payer_id "
        "WHERE u.email = ? AND p.status = 'confirmed' AND c.status = 'paid' AND c.amount_cents > 200 "
        "AND p.refunded_cents = 0 LIMIT 1",
        org);
    ASSERT_TRUE(row.step()) << "the demo has a paid charge of the organization";
    payment = row.text(0);
    // Kept because spending is shown per currency and only this one is expected to change.
    currency = row.text(1);
  }
  // Asks for the dashboard anew on each call and looks only at the payment's currency. Without an
  // entry for it, the client has spent nothing there.
  const auto spent = [&] {
    const Json mine = get("/me/dashboard", org);
    for (const Json& entry : mine["money"])
      if (entry["key"] == "spent" && entry["currency"] == currency) return cents_of(entry["amount"]);
    return std::int64_t{0};
  };
  const std::int64_t before = spent();
  // The amount is sent in whole units, so 1.25 is 125 cents. An employee makes the refund, while
  // the figure is read as the client.
  const Answer refund = call("POST", "/payments/" + payment + "/refunds",
                             Json{{"amount", 1.25}, {"reason", "Charged twice for one pallet"}}, as(employee));
  ASSERT_EQ(refund.status, 200) << refund.body.dump();
  // The client's spending falls by exactly the refund; the rest of the payment still counts.
  EXPECT_EQ(spent(), before - 125);
}

}  // namespace
}  // namespace dv::test

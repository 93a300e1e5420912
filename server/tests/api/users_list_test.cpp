// GET /users: the staff's list of accounts with its filters.
#include <map>
#include <set>

#include "harness.hpp"

namespace dv::test {
namespace {

// Compares what GET /users answers with what SQL finds in the same database, so the expected
// accounts follow the seed instead of being typed out. emails() gives the API's side and seeded()
// the SQL side, both as sets, so order plays no part. SetUp() signs in an employee whose headers,
// kept in staff_, go with most calls. The other tests look at the fields of single rows, the
// spread of demo accounts, paging and who is let in.
class UsersList : public ApiTest {
 protected:
  // `query` is pasted after per_page=100, so it must be empty or begin with "&".
  std::set<std::string> emails(const std::string& query) {
    const Answer answer = call("GET", "/users?per_page=100" + query, std::nullopt, staff_);
    EXPECT_EQ(answer.status, 200) << query << ": " << answer.body.dump();
    std::set<std::string> found;
    for (const auto& row : answer.body["data"]) found.insert(row["email"]);
    // With pages cut at 100 rows, 120 matches would give 100 addresses against a total of 120 and
    // fail here. A filter used with this helper must match 100 accounts or fewer.
    EXPECT_EQ(found.size(), answer.body["meta"]["total"].get<std::size_t>()) << query;
    return found;
  }

  std::set<std::string> seeded(const std::string& where) {
    std::set<std::string> found;
    // The brackets keep an OR in `where` from escaping the deleted_at test: AND binds tighter, so
    // without them an erased account could match the second half.
    auto rows = db()->query("SELECT email FROM users WHERE deleted_at IS NULL AND (" + where + ")");
    while (rows.step()) found.insert(rows.text(0));
    return found;
  }

  void SetUp() override {
    ApiTest::SetUp();
    staff_ = bearer(sign_in("employee@dunvelo.test"));
  }

  httplib::Headers staff_;
};

TEST_F(UsersList, FiltersNarrowTheList) {
  struct Case {
    std::string query;
    std::string expected;  // SQL over the seeded accounts
  };
  // "1" selects every account that is not erased and "0" none. A phone typed as 0912345609 must
  // find +249912345609, and "_" must be searched as a plain character, though in LIKE it matches
  // any single one.
  const Case cases[] = {
      {"", "1"},
      {"&role=driver&status=active", "role = 'driver' AND status = 'active'"},
      {"&role=organization&organization_type=company", "organization_type = 'company'"},
      {"&role=organization&status=active", "role = 'organization' AND status = 'active'"},
      {"&status=pending", "status = 'pending'"},
      {"&q=NILE",
       "organization_name LIKE '%nile%' OR name LIKE '%nile%' "
       "OR id IN (SELECT user_id FROM supplier_profiles WHERE company_name LIKE '%nile%')"},
      {"&q=red sea fishing", "email = 'fish.supplier@dunvelo.test'"},
      {"&q=" + httplib::detail::encode_query_param("الأمل"), "organization_name LIKE '%الأمل%'"},
      {"&q=0912345609", "phone = '+249912345609'"},
      {"&q=dunvelo.test&role=supplier", "role = 'supplier'"},
      {"&q=_", "0"},
  };
  for (const Case& c : cases) {
    const auto expected = seeded(c.expected);
    EXPECT_EQ(emails(c.query), expected) << c.query;
  }
  // An unknown filter value is an error, not an empty list or a filter left out.
  for (const char* bad : {"?role=boss", "?status=gone", "?organization_type=club"}) {
    const Answer answer = call("GET", std::string("/users") + bad, std::nullopt, staff_);
    EXPECT_EQ(answer.status, 422) << bad;
  }
}

TEST_F(UsersList, RowsCarryTheProfileOfTheirRole) {
  const Json drivers = call("GET", "/users?role=driver&status=active&per_page=100", std::nullopt, staff_).body["data"];
  ASSERT_FALSE(drivers.empty());
  std::set<std::string> categories;
  for (const auto& row : drivers) {
    EXPECT_EQ(row["role"], "driver");
    EXPECT_EQ(row["id"].get<std::string>().size(), 26u);
    EXPECT_TRUE(row["phone"].is_string());
    categories.insert(row["driver"]["delivery_category"].get<std::string>());
    EXPECT_TRUE(row["driver"]["licence_file_id"].is_string());
  }
  // Needs an active driver in each of the four categories; a fifth category in the seed would fail
  // too.
  EXPECT_EQ(categories, (std::set<std::string>{"motorbike", "car", "pickup", "truck"}));

  // Only the first row is taken, so another active company listed ahead of this one would break
  // the checks below.
  const Json company =
      call("GET", "/users?role=organization&organization_type=company&status=active", std::nullopt, staff_)
          .body["data"][0];
  EXPECT_EQ(company["name"], "Khalid Osman");
  EXPECT_EQ(company["organization_name"], "Nile Freight Company");
  EXPECT_EQ(company["organization_type"], "company");
  EXPECT_EQ(company["status"], "active");
  // contains() is true even for a null member, so these keys must be left out altogether.
  EXPECT_FALSE(company.contains("driver"));
  EXPECT_FALSE(company.contains("password_hash"));
  EXPECT_FALSE(company.contains("supplier"));

  // Suppliers with a profile carry their company; a stopped account its reason.
  const auto with_profile = seeded("id IN (SELECT user_id FROM supplier_profiles)");
  const Json suppliers = call("GET", "/users?role=supplier&per_page=100", std::nullopt, staff_).body["data"];
  std::map<std::string, Json> by_email;
  for (const auto& row : suppliers) {
    // Holds both ways: a supplier with a profile row must carry the member, one without must not.
    EXPECT_EQ(row.contains("supplier"), with_profile.contains(row["email"])) << row.dump();
    by_email[row["email"]] = row;
  }
  EXPECT_FALSE(with_profile.empty());
  EXPECT_EQ(by_email["it.supplier@dunvelo.test"]["supplier"]["company_name"], "Blue Nile IT Services");
  EXPECT_EQ(by_email["suspended.supplier@dunvelo.test"]["status_reason"], "Trade licence expired.");
  EXPECT_EQ(by_email["it.supplier@dunvelo.test"]["status_reason"], nullptr);
}

TEST_F(UsersList, DemoAccountsFillSeveralPagesWithEveryRoleInEveryStatus) {
  const Answer first = call("GET", "/users", std::nullopt, staff_);
  EXPECT_GT(first.body["meta"]["total"].get<int>(), 3 * 20);
  for (const char* role : {"admin", "employee", "organization", "vehicle_partner", "driver", "supplier"})
    for (const char* status : {"pending", "active", "suspended", "rejected"}) {
      const Json rows =
          call("GET", std::string("/users?role=") + role + "&status=" + status, std::nullopt, staff_).body["data"];
      EXPECT_FALSE(rows.empty()) << role << " " << status;
      for (const auto& row : rows)
        EXPECT_EQ(row["status_reason"].is_string(),
                  std::string(status) == "suspended" || std::string(status) == "rejected")
            << row.dump();
    }
  for (const char* type : {"organization", "company"}) {
    const Json pending = call("GET", std::string("/users?role=organization&status=pending&organization_type=") + type,
                              std::nullopt, staff_)
                             .body["data"];
    EXPECT_FALSE(pending.empty()) << type;
  }
  const Json waiting_drivers = call("GET", "/users?role=driver&status=pending", std::nullopt, staff_).body["data"];
  // The loop over roles has already shown that pending drivers exist, so this one does not run
  // over an empty list.
  for (const auto& row : waiting_drivers) EXPECT_TRUE(row["driver"]["licence_file_id"].is_string()) << row.dump();
}

TEST_F(UsersList, PagedAndForStaffOnly) {
  const Answer page = call("GET", "/users?per_page=3&page=2", std::nullopt, staff_);
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body["data"].size(), 3u);
  EXPECT_EQ(page.body["meta"]["per_page"], 3);
  // Too large a page is cut to 100 rather than refused.
  EXPECT_EQ(call("GET", "/users?per_page=1000", std::nullopt, staff_).body["meta"]["per_page"], 100);
  EXPECT_EQ(call("GET", "/users", std::nullopt, bearer(sign_in("org@dunvelo.test"))).status, 403);
  EXPECT_EQ(call("GET", "/users").status, 401);

  // An erased account is not listed.
  db()->run("UPDATE users SET deleted_at = '2026-01-01T00:00:00Z' WHERE email = 'partner@dunvelo.test'");
  // emails() also compares the total, so the erased account must drop out of the count as well as
  // the rows.
  EXPECT_FALSE(emails("").contains("partner@dunvelo.test"));
}

}  // namespace
}  // namespace dv::test

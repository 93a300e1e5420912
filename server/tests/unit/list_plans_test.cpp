// The staff lists read a page through the index of their filter and order:
// none sorts every matching row to show a page.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/migrations.hpp"
#include "fleet/records.hpp"
#include "money/records.hpp"
#include "solutions/records.hpp"
#include "users/records.hpp"
#include "users/routes.hpp"
#include "vehicles/records.hpp"

namespace dv {
namespace {

class ListPlans : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dv-plans-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    database_ = db::open(dir_);
  }
  void TearDown() override {
    database_.reset();
    std::filesystem::remove_all(dir_);
  }

  // The plan's lines, as EXPLAIN QUERY PLAN words them.
  std::vector<std::string> plan(const std::string& sql) {
    auto connection = database_->connect();
    auto rows = connection->query("EXPLAIN QUERY PLAN " + sql + " LIMIT 20 OFFSET 0");
    std::vector<std::string> lines;
    while (rows.step()) lines.push_back(rows.text(3));
    return lines;
  }

  std::filesystem::path dir_;
  std::unique_ptr<db::Database> database_;
};

users::ListFilter accounts(std::string role, std::string status) {
  users::ListFilter filter;
  filter.role = std::move(role);
  filter.status = std::move(status);
  return filter;
}

TEST_F(ListPlans, PagesComeFromTheIndexInListOrder) {
  auth::User staff;
  staff.id = "U1";
  staff.role = "employee";
  auth::User client = staff;
  client.role = "organization";
  struct Case {
    const char* list;
    std::string rows_sql;
    const char* index;
  };
  const Case cases[] = {
      {"payments", money::payment_list_sql("").rows_sql, "payments_newest"},
      {"payments to confirm", money::payment_list_sql("uploaded").rows_sql, "payments_status"},
      {"payments confirmed", money::payment_list_sql("confirmed").rows_sql, "payments_status"},
      {"users", users::account_list_sql({}).rows_sql, "users_newest"},
      {"users by role", users::account_list_sql(accounts("driver", "")).rows_sql, "users_role_newest"},
      {"users by status", users::account_list_sql(accounts("", "pending")).rows_sql, "users_status_newest"},
      {"vehicles", vehicles::vehicle_list_sql(staff, "", "").rows_sql, "vehicles_newest"},
      {"vehicles to review", vehicles::vehicle_list_sql(staff, "under_review", "").rows_sql, "vehicles_approval"},
      {"own vehicles", vehicles::vehicle_list_sql(client, "", "").rows_sql, "vehicles_owner"},
      {"solutions by status", solutions::solution_list_sql(staff, "submitted").rows_sql, "solutions_status"},
      {"own solutions", solutions::solution_list_sql(client, "").rows_sql, "solutions_organization"},
      {"fleet requests by status", fleet::request_list_sql(staff, "pending", false, 0).rows_sql,
       "fleet_requests_status"},
      {"own fleet requests", fleet::request_list_sql(client, "", false, 0).rows_sql, "fleet_requests_organization"},
  };
  for (const auto& c : cases) {
    const auto lines = plan(c.rows_sql);
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    EXPECT_NE(all.find(std::string("INDEX ") + c.index), std::string::npos) << c.list << ":\n" << all;
    EXPECT_EQ(all.find("TEMP B-TREE FOR"), std::string::npos) << c.list << ":\n" << all;
  }
}

}  // namespace
}  // namespace dv

// The staff lists read a page through the index of their filter and order:
// none sorts every matching row to show a page.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/migrations.hpp"
#include "fleet/records.hpp"
#include "money/records.hpp"
#include "scratch_database.hpp"
#include "solutions/records.hpp"
#include "users/records.hpp"
#include "users/routes.hpp"
#include "vehicles/records.hpp"

namespace dv {
namespace {

class ListPlans : public testing::ScratchDatabase {
 protected:
  void SetUp() override {
    ScratchDatabase::SetUp();
    db::migrate(*db_, db::all_migrations());
  }

  // The plan's lines as EXPLAIN QUERY PLAN words them. A list that takes its
  // page's keys first marks its own level's lines, not its subquery's, "top: ".
  template <class... Args>
  std::vector<std::string> plan(const http::ListSql<Args...>& sql) {
    auto rows = db_->query("EXPLAIN QUERY PLAN " + sql.rows_sql + (sql.holds_page ? "" : " LIMIT 20 OFFSET 0"));
    std::vector<std::string> lines;
    while (rows.step()) lines.push_back((sql.holds_page && rows.integer(1) == 0 ? "top: " : "") + rows.text(3));
    return lines;
  }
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
    std::vector<std::string> plan;
    const char* index;
  };
  const Case cases[] = {
      {"payments", plan(money::payment_list_sql("")), "payments_newest"},
      {"payments to confirm", plan(money::payment_list_sql("uploaded")), "payments_status"},
      {"payments confirmed", plan(money::payment_list_sql("confirmed")), "payments_status"},
      {"payouts", plan(money::payout_list_sql()), "payouts_newest"},
      {"users", plan(users::account_list_sql({})), "users_newest"},
      {"users by role", plan(users::account_list_sql(accounts("driver", ""))), "users_role_newest"},
      {"users by status", plan(users::account_list_sql(accounts("", "pending"))), "users_status_newest"},
      {"vehicles", plan(vehicles::vehicle_list_sql(staff, "", "")), "vehicles_newest"},
      {"vehicles to review", plan(vehicles::vehicle_list_sql(staff, "under_review", "")), "vehicles_approval"},
      {"own vehicles", plan(vehicles::vehicle_list_sql(client, "", "")), "vehicles_owner"},
      {"solutions by status", plan(solutions::solution_list_sql(staff, "submitted")), "solutions_status"},
      {"own solutions", plan(solutions::solution_list_sql(client, "")), "solutions_organization"},
      {"fleet requests by status", plan(fleet::request_list_sql(staff, "pending", false, 0)), "fleet_requests_status"},
      {"own fleet requests", plan(fleet::request_list_sql(client, "", false, 0)), "fleet_requests_organization"},
  };
  for (const auto& c : cases) {
    std::string all;
    for (const auto& line : c.plan) all += line + "\n";
    EXPECT_NE(all.find(std::string("INDEX ") + c.index), std::string::npos) << c.list << ":\n" << all;
    // A list that takes its page's keys first sorts only those, at its own level.
    for (const auto& line : c.plan)
      if (!line.starts_with("top: "))
        EXPECT_EQ(line.find("TEMP B-TREE FOR"), std::string::npos) << c.list << ":\n" << all;
  }
}

}  // namespace
}  // namespace dv

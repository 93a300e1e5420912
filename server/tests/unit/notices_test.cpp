/*
 * Checks what users are told: the link that each kind of subject opens, and the text filled in
 * from a message key and its values. Links are first checked on their own through link_of. The
 * other tests send notices with tell() into a freshly migrated scratch database and read the
 * stored rows back with told(). They share three accounts made in SetUp, a vehicle partner, an
 * employee and an erased driver, so that the recipient's role and state decide the outcome.
 */
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "db/migrations.hpp"
#include "notifications/notices.hpp"

namespace {

using dv::notifications::About;
using dv::notifications::Kind;

TEST(NoticeLinks, EachKindOpensItsStaffScreenOrThePartysOwn) {
  struct Case {
    Kind kind;
    const char* staff;
    const char* party;
  } cases[] = {
      {Kind::delivery_order, "/admin/orders/r1", "/orders/r1"},
      {Kind::rental, "/admin/rentals/r1", "/bookings/r1"},
      {Kind::fleet_request, "/admin/fleet/r1", "/fleet/r1"},
      {Kind::solution, "/admin/solutions/r1", "/solutions/r1"},
      {Kind::quote_request, "/admin/quotes/r1", "/quotes/r1"},
      // the owner's page, not the public booking page /vehicles/r1
      {Kind::vehicle, "/admin/vehicles/r1", "/my-vehicles/r1"},
      // screens of their own, whoever is told
      {Kind::receipts, "/admin/payments", "/admin/payments"},
      {Kind::account, "/account", "/account"},
      {Kind::messages, "/admin/content?tab=messages", "/admin/content?tab=messages"},
      {Kind::earnings, "/earnings", "/earnings"},
  };
  for (const auto& c : cases) {
    // The flag is true for staff. Each kind gets the id "r1", but those with a screen of their own
    // leave it out: receipts gives /admin/payments either way.
    EXPECT_EQ(dv::notifications::link_of({c.kind, "r1"}, true), c.staff);
    EXPECT_EQ(dv::notifications::link_of({c.kind, "r1"}, false), c.party);
  }
}

class Notices : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dunvelo-notices-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    db_ = std::make_unique<dv::db::Connection>(dir_ / "test.sqlite");
    dv::db::migrate(*db_, dv::db::all_migrations());
    // The id doubles as the name and the start of the email, so the tests can address an account
    // by a readable word.
    for (const auto& [id, role] : {std::pair{"owner", "vehicle_partner"}, {"staff", "employee"}, {"gone", "driver"}})
      db_->run("INSERT INTO users (id, name, email, role, status, password_hash) VALUES (?, ?, ?, ?, 'active', 'x')",
               id, id, std::string(id) + "@example.test", role);
    // The status stays active, so deleted_at alone must be what silences this account.
    db_->run("UPDATE users SET deleted_at = 1 WHERE id = 'gone'");
  }
  void TearDown() override {
    // Closes the connection before its file is deleted from under it.
    db_.reset();
    std::filesystem::remove_all(dir_);
  }
  // {body_en, link} of the user's notifications, newest last.
  std::vector<std::pair<std::string, std::string>> told(const char* user) {
    std::vector<std::pair<std::string, std::string>> rows;
    // Ordering by id keeps the rows in the order they were told, which the tests rely on when they
    // index them.
    auto row = db_->query("SELECT body_en, link FROM notifications WHERE user_id = ? ORDER BY id", user);
    while (row.step()) rows.emplace_back(row.text(0), row.text(1));
    return rows;
  }

  std::filesystem::path dir_;
  std::unique_ptr<dv::db::Connection> db_;
};

TEST_F(Notices, FillEachPlaceholderOnceAndLinkByTheRecipientsRole) {
  const About vehicle{Kind::vehicle, "v1", 7};
  // A value that looks like a placeholder stays as typed.
  dv::notifications::tell(*db_, "owner", "vehicles.rejected", vehicle,
                          {{"plate", "KRT {reason}"}, {"reason", "blurred {plate} photo"}});
  dv::notifications::tell(*db_, "staff", "vehicles.to_review", vehicle, {{"plate", "KRT 1"}});
  dv::notifications::tell(*db_, "gone", "vehicles.to_review", vehicle, {{"plate", "KRT 1"}});

  // Asserted before the first row is read, since indexing an empty list is undefined.
  ASSERT_EQ(told("owner").size(), 1u);
  EXPECT_EQ(told("owner")[0].first, "Vehicle KRT {reason} was rejected: blurred {plate} photo");
  EXPECT_EQ(told("owner")[0].second, "/my-vehicles/v1");
  ASSERT_EQ(told("staff").size(), 1u);
  // The same vehicle as in the owner's notice, but an employee is sent to the staff screen.
  EXPECT_EQ(told("staff")[0].second, "/admin/vehicles/v1");
  EXPECT_TRUE(told("gone").empty());  // an erased account is told nothing
}

TEST_F(Notices, AddAReasonOnlyWhenOneIsGiven) {
  const About order{Kind::delivery_order, "o1", 1001};
  dv::notifications::tell(*db_, "owner", "delivery.cancelled", order, {}, std::string("Address unknown"));
  // An empty reason counts as none, so the text ends after "cancelled." with no dangling
  // "Reason:".
  dv::notifications::tell(*db_, "owner", "delivery.cancelled", order, {}, std::string());
  const auto rows = told("owner");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].first, "Shipment #1001 was cancelled. Reason: Address unknown");
  EXPECT_EQ(rows[1].first, "Shipment #1001 was cancelled.");
}

TEST_F(Notices, RefuseAnUnknownKeyOrAMissingValue) {
  const About vehicle{Kind::vehicle, "v1", 7};
  // Both are mistakes in the calling code, hence logic_error: a key with no text, and a text whose
  // plate was not supplied. Neither may reach a user half filled.
  EXPECT_THROW(dv::notifications::tell(*db_, "owner", "vehicles.no_such", vehicle), std::logic_error);
  EXPECT_THROW(dv::notifications::tell(*db_, "owner", "vehicles.to_review", vehicle), std::logic_error);
}

}  // namespace

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "db/migrations.hpp"
#include "notifications/notify.hpp"
#include "scratch_database.hpp"

namespace {

// The unread badge and the list total come from counts that triggers keep;
// they must match the rows through every kind of change, also for rows that
// existed before the counts did.
class NotificationCounts : public dv::testing::ScratchDatabase {
 protected:
  void add_user(const char* id) {
    db_->run(
        "INSERT INTO users (id, name, email, role, status, password_hash) VALUES (?, ?, ?, 'driver', 'active', 'x')",
        id, id, std::string(id) + "@example.test");
  }
  // {total, unread} as kept, and as counted from the rows.
  std::pair<std::pair<long long, long long>, std::pair<long long, long long>> counts(const char* user) {
    auto kept = db_->query("SELECT total, unread FROM notification_counts WHERE user_id = ?", user);
    EXPECT_TRUE(kept.step()) << user;
    auto real = db_->query("SELECT COUNT(*), COUNT(*) - COUNT(read_at) FROM notifications WHERE user_id = ?", user);
    real.step();
    return {{kept.integer(0), kept.integer(1)}, {real.integer(0), real.integer(1)}};
  }
  std::int64_t add(const char* user) { return dv::notifications::notify(*db_, user, {"ع", "t", "", "", "/x"}); }
};

TEST_F(NotificationCounts, FollowEveryChangeFromExistingRowsOn) {
  migrate_until("notifications.1");
  add_user("A");
  add_user("B");
  for (int i = 0; i < 5; ++i) add("A");
  // Ids 1 and 2 are the first two of A's five rows, which leaves 3 unread.
  db_->run("UPDATE notifications SET read_at = 1 WHERE id <= 2");
  add("B");
  dv::db::migrate(*db_, dv::db::all_migrations());

  auto [kept, real] = counts("A");
  EXPECT_EQ(kept, real) << "counted from the rows already there";
  EXPECT_EQ(real, std::make_pair(5LL, 3LL));

  // Total and unread for A go from 5/3 to 6/4 with the new row, 6/3 once it is read, 6/4 with row
  // 1 unread again, 5/3 after the delete, 5/0 when all are read, and 6/1 after the last add.
  const auto id = add("A");
  db_->run("UPDATE notifications SET read_at = 5 WHERE id = ?", id);
  db_->run("UPDATE notifications SET read_at = 6 WHERE id = ?", id);  // read again: no change
  db_->run("UPDATE notifications SET read_at = NULL WHERE id = 1");   // marked unread
  db_->run("UPDATE notifications SET link = '/y' WHERE id = 3");      // other columns: no change
  db_->run("DELETE FROM notifications WHERE id = 4");
  db_->run("UPDATE notifications SET read_at = 9 WHERE user_id = 'A' AND read_at IS NULL");
  add("A");
  std::tie(kept, real) = counts("A");
  EXPECT_EQ(kept, real);
  EXPECT_EQ(real, std::make_pair(6LL, 1LL));

  std::tie(kept, real) = counts("B");
  EXPECT_EQ(kept, real) << "another user's counts are untouched";
  EXPECT_EQ(real, std::make_pair(1LL, 1LL));
}

}  // namespace

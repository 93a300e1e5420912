// The database layer: schema steps applied once, parameters never read as
// SQL, and transactions that undo what was not committed.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "db/database.hpp"
#include "db/migrations.hpp"

namespace dv {
namespace {

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dunvelo-db-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(DatabaseTest, SchemaStepsRunOnceAcrossStarts) {
  db::open(dir_);
  auto database = db::open(dir_);  // a second start finds every step applied
  auto db = database->connect();
  auto row = db->query("SELECT count(*) FROM schema_migrations");
  row.step();
  EXPECT_EQ(row.integer(0), static_cast<std::int64_t>(db::all_migrations().size()));

  const std::vector<db::Migration> extra = {{"test.1", "CREATE TABLE t (x INTEGER)"}};
  db::migrate(*db, extra);
  db::migrate(*db, extra);
  EXPECT_TRUE(db->query("SELECT 1 FROM schema_migrations WHERE name = 'test.1'").step());
}

TEST_F(DatabaseTest, ADataDirectoryItMakesIsTheOwnersAlone) {
  const auto made = dir_ / "new" / "data";
  db::open(made);
  EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(DatabaseTest, ConnectionsEnforceForeignKeysAndUseWal) {
  auto database = db::open(dir_);
  auto db = database->connect();
  auto mode = db->query("PRAGMA journal_mode");
  mode.step();
  EXPECT_EQ(mode.text(0), "wal");
  EXPECT_THROW(db->run("INSERT INTO sessions (id, user_id, created_at) VALUES ('s', 'no-such-user', 0)"),
               std::runtime_error);
}

TEST_F(DatabaseTest, BoundTextStaysText) {
  auto database = db::open(dir_);
  auto db = database->connect();
  const std::string hostile = "x'); DROP TABLE settings; --";
  db->run("INSERT INTO settings (key, value) VALUES (?, ?)", hostile, "1");
  auto row = db->query("SELECT key FROM settings WHERE key = ?", hostile);
  ASSERT_TRUE(row.step());
  EXPECT_EQ(row.text(0), hostile);
}

TEST_F(DatabaseTest, ATransactionLeftWithoutCommitIsUndone) {
  auto database = db::open(dir_);
  auto db = database->connect();
  try {
    db::Transaction transaction(*db);
    db->run("INSERT INTO settings (key, value) VALUES ('kept', '1')");
    throw std::runtime_error("handler failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(db->query("SELECT 1 FROM settings WHERE key = 'kept'").step());
  {
    db::Transaction transaction(*db);
    db->run("INSERT INTO settings (key, value) VALUES ('kept', '1')");
    transaction.commit();
  }
  EXPECT_TRUE(db->query("SELECT 1 FROM settings WHERE key = 'kept'").step());
}

// Readers that overlap without pause (one always holds a snapshot) kept
// SQLite's own checkpoint from ever reaching the log's end, so the log grew
// by every write, a gigabyte in a ten-minute soak. It must start over once
// past its limit (8192 pages) however busy the readers are.
TEST_F(DatabaseTest, WriteAheadLogStaysBoundedUnderOverlappingReaders) {
  const auto file = dir_ / "wal.sqlite";
  db::Connection writer(file);
  writer.run("CREATE TABLE t (b BLOB)");
  writer.run("INSERT INTO t (b) VALUES (x'00')");

  std::atomic<bool> reading_started = false, stop = false;
  std::thread reading([&] {
    db::Connection first(file), second(file);
    db::Connection* readers[] = {&first, &second};
    std::optional<db::Statement> held[2];
    held[0].emplace(first.query("SELECT max(rowid) FROM t"));
    held[0]->step();
    reading_started = true;
    for (int i = 1; !stop; i ^= 1) {
      held[i].emplace(readers[i]->query("SELECT max(rowid) FROM t"));
      held[i]->step();
      held[i ^ 1].reset();  // the newer snapshot is taken before the older goes
    }
  });
  while (!reading_started) std::this_thread::yield();
  // 1000 commits of 64 KiB: 16,000 pages and more in all.
  for (int i = 0; i < 1000; ++i) writer.run("INSERT INTO t (b) VALUES (randomblob(65536))");
  stop = true;
  reading.join();

  const auto wal = std::filesystem::file_size(file.string() + "-wal");
  EXPECT_LT(wal, 36u << 20) << "the log never started over";
}

}  // namespace
}  // namespace dv
